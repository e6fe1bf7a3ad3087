// Loaded on demand; this build does not carry the view yet.
import type { ComponentType } from 'react';
import { ViewInPreparation } from './ViewInPreparation';

/** Downloads the missing models and calls `onComplete` when the main layout may follow. */
export const ModelDownloadProgress: ComponentType<{ onComplete: () => void }> = ViewInPreparation;
