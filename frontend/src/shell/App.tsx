import { Suspense } from 'react';
import { BackendStartupScreen } from '../startup/screens/BackendStartupScreen';
import { WorkspaceLoadScreen } from '../startup/screens/WorkspaceLoadScreen';
import type { BackendState } from '../startup/startupSequence';
import { useSettingsStore } from '../stores/settingsStore';
import { useUIStore } from '../stores/uiStore';
import { useIntegrationOpenDocument } from '../workspace/useIntegrationOpenDocument';
import { Workspace } from '../workspace/Workspace';
import { AppLayout } from './AppLayout';
import { ModelDownloadProgress, TourOverlay } from './lazyViews';
import { MainTabs } from './MainTabs';
import { ShellFrame } from './ShellFrame';
import { useModelCheck } from './useModelCheck';
import { useShellStartup } from './useShellStartup';

/** The application root: start-up screens until the backend and the saved state are there, then the shell. */
export function App({ backendState }: { backendState?: BackendState }) {
  const ready = backendState === undefined || backendState === 'ready';
  const isLoaded = useSettingsStore((state) => state.isLoaded);
  const loadFailed = useSettingsStore((state) => state.loadFailed);
  const loadSettings = useSettingsStore((state) => state.loadSettings);
  const { modelCheckDone, markModelCheckDone } = useModelCheck(ready);
  useShellStartup(ready, modelCheckDone);
  useIntegrationOpenDocument(ready);
  const hasCopiedForLLM = useUIStore((state) => state.hasCopiedForLLM);

  if (backendState === 'starting' || backendState === 'failed' || backendState === 'died') {
    return <BackendStartupScreen state={backendState} />;
  }
  if (loadFailed) return <WorkspaceLoadScreen variant="failed" onRetry={() => void loadSettings()} />;
  if (!isLoaded) return <WorkspaceLoadScreen variant="loading" onRetry={() => void loadSettings()} />;

  if (modelCheckDone) {
    return (
      <ShellFrame>
        <AppLayout>
          <MainTabs anonymizePanel={<Workspace hasCopied={hasCopiedForLLM} />} />
        </AppLayout>
        <Suspense fallback={null}>
          <TourOverlay />
        </Suspense>
      </ShellFrame>
    );
  }
  return (
    <ShellFrame>
      <Suspense fallback={<div className="h-screen w-full bg-background" />}>
        <ModelDownloadProgress onComplete={markModelCheckDone} />
      </Suspense>
    </ShellFrame>
  );
}
