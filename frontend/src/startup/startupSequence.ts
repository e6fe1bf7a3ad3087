// How the page comes up: it learns its backend identity, shows "starting"
// in the host's window (or "ready" in a plain browser), and then follows the
// backend: ready, failed, or died. Every render replaces the previous state.

export type BackendState = 'starting' | 'ready' | 'failed' | 'died';

export interface StartupServices {
  isDesktop: () => boolean;
  establishBackendIdentity: () => Promise<void>;
  installContextMenuGuard: () => void;
  onBackendDied: (callback: () => void) => Promise<() => void>;
  waitForBackend: () => Promise<boolean>;
  render: (state: BackendState) => void;
}

export async function runStartupSequence(services: StartupServices): Promise<void> {
  await services.establishBackendIdentity();
  const desktop = services.isDesktop();
  if (desktop) services.installContextMenuGuard();
  services.render(desktop ? 'starting' : 'ready');
  if (!desktop) return;
  // Subscribed before the wait, so a death during the wait is shown.
  await services.onBackendDied(() => services.render('died'));
  services.render((await services.waitForBackend()) ? 'ready' : 'failed');
}
