// The views each loaded on first use, in chunks of their own.
import { lazy } from 'react';

export const DeAnonymizeTab = lazy(() => import('../views/DeAnonymizeTab').then((module) => ({ default: module.DeAnonymizeTab })));
export const SettingsTab = lazy(() => import('../views/SettingsTab').then((module) => ({ default: module.SettingsTab })));
export const ModelDownloadProgress = lazy(() =>
  import('../views/ModelDownloadProgress').then((module) => ({ default: module.ModelDownloadProgress })),
);
export const TourOverlay = lazy(() => import('../views/TourOverlay').then((module) => ({ default: module.TourOverlay })));
