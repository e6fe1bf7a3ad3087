import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { ErrorBoundary } from './screens/ErrorBoundary';
import { establishBackendIdentity } from '../platform/backendIdentity';
import { isDesktop } from '../platform/hostChannel';
import { notifyFrontendBooted, onBackendDied, waitForBackend } from '../platform/backendLifecycle';
import { App } from '../shell/App';
import { linkStores } from '../stores/documentSession';
import { useThemeStore } from '../stores/themeStore';
import { installContextMenuGuard } from './contextMenuGuard';
import { pageCrashCapture } from './pageCrashCapture';
import { runStartupSequence, type BackendState } from './startupSequence';

/** The page's start-up sequence; runs once when the entry module is evaluated. */
export function boot(): void {
  pageCrashCapture.install();
  useThemeStore.getState().init();
  linkStores();
  void notifyFrontendBooted();

  const container = document.getElementById('root');
  if (!container) throw new Error('the page has no element with the id "root"');
  let root: Root | null = null;

  const render = (state: BackendState) => {
    root ??= createRoot(container);
    root.render(
      <StrictMode>
        <ErrorBoundary>
          <App backendState={state} />
        </ErrorBoundary>
      </StrictMode>,
    );
  };

  void runStartupSequence({
    isDesktop,
    establishBackendIdentity,
    installContextMenuGuard: () => installContextMenuGuard(),
    onBackendDied,
    waitForBackend: () => waitForBackend(),
    render,
  });
}
