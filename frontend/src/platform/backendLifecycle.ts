// Host wrappers for the backend's life: whether it came up, failed or died,
// the boot beacon, and restarting the application.
import { invokeHost, isDesktop, listenHost } from './hostChannel';

export const BACKEND_WAIT_TIMEOUT_MS = 180_000;
export const BACKEND_POLL_INTERVAL_MS = 2_000;

/** The recorded reason of a failed launch ("engine_import", "engine_import_timeout"), or null. */
export async function getBackendFailure(): Promise<string | null> {
  if (!isDesktop()) return null;
  try {
    const failure = await invokeHost<unknown>('get_backend_failure');
    return typeof failure === 'string' && failure !== '' ? failure : null;
  } catch {
    return null;
  }
}

/** Tells the host the page has started; nothing depends on the answer. */
export async function notifyFrontendBooted(): Promise<void> {
  if (!isDesktop()) return;
  try {
    await invokeHost('frontend_booted');
  } catch {
    // The beacon only shows up in the host log.
  }
}

/** Calls back when the host reports that the backend exited on its own. */
export async function onBackendDied(callback: () => void): Promise<() => void> {
  if (!isDesktop()) return () => undefined;
  try {
    return await listenHost('backend-died', () => callback());
  } catch {
    return () => undefined;
  }
}

/** Restarts the whole application; where the host cannot do it, the page reloads. */
export async function restartApplication(): Promise<void> {
  if (isDesktop()) {
    try {
      await invokeHost('restart_application');
      return;
    } catch {
      // The start-up page may not ask for a restart; reloading is what it can do.
    }
  }
  window.location.reload();
}

/** Where the page is and how it reaches its own origin; replaceable in tests. */
export interface PageEnvironment {
  protocol: () => string;
  fetch: (url: string) => Promise<Response>;
}

const browserPage: PageEnvironment = {
  protocol: () => window.location.protocol,
  fetch: (url) => window.fetch(url, { cache: 'no-store' }),
};

/**
 * True when the page's own origin answers /api/health as the backend does.
 * The embedded start page has no backend behind it: its page protocol answers
 * every unknown path, /api/health included, with the start page and status
 * 200. So only a page on an http origin asks, and only a JSON answer counts.
 */
async function healthAnswersOnOwnOrigin(page: PageEnvironment): Promise<boolean> {
  if (page.protocol() !== 'http:') return false;
  const response = await page.fetch('/api/health');
  if (!response.ok) return false;
  const type = response.headers.get('Content-Type') ?? '';
  if (!/^application\/json\b/i.test(type.trim())) return false;
  await response.json();
  return true;
}

/**
 * Waits until the backend is ready (true), its launch failed or the time ran
 * out (false). In browser mode the backend is the page's own server: true.
 */
export async function waitForBackend(
  timeoutMs: number = BACKEND_WAIT_TIMEOUT_MS,
  page: PageEnvironment = browserPage,
): Promise<boolean> {
  if (!isDesktop()) return true;
  try {
    const failure = await invokeHost<unknown>('get_backend_failure');
    if (typeof failure === 'string' && failure !== '') return false;
    if ((await invokeHost<unknown>('is_backend_ready')) === true) return true;
  } catch {
    return false;
  }

  return new Promise<boolean>((resolve) => {
    let settled = false;
    let pollRunning = false;
    const settle = (ready: boolean) => {
      if (settled) return;
      settled = true;
      window.clearTimeout(timeout);
      window.clearInterval(poll);
      resolve(ready);
    };

    const timeout = window.setTimeout(() => settle(false), timeoutMs);
    const poll = window.setInterval(() => {
      if (pollRunning || settled) return;
      pollRunning = true;
      void (async () => {
        try {
          const failure = await invokeHost<unknown>('get_backend_failure');
          if (typeof failure === 'string' && failure !== '') settle(false);
          else if (await healthAnswersOnOwnOrigin(page)) settle(true);
        } catch {
          // The next round asks again.
        } finally {
          pollRunning = false;
        }
      })();
    }, BACKEND_POLL_INTERVAL_MS);

    listenHost('backend-ready', () => settle(true)).catch(() => undefined);
    listenHost('backend-failed', () => settle(false)).catch(() => undefined);
    invokeHost<unknown>('is_backend_ready')
      .then((ready) => {
        if (ready === true) settle(true);
      })
      .catch(() => undefined);
  });
}
