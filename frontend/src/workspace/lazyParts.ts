// The workspace's parts that load on first use, each in a chunk of its own.
import { lazy } from 'react';

export const DocumentViewer = lazy(() => import('./DocumentViewer').then((module) => ({ default: module.DocumentViewer })));
export const DocumentListSidebar = lazy(() =>
  import('../views/DocumentList').then((module) => ({ default: module.DocumentListSidebar })),
);
