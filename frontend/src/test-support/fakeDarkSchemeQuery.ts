import { vi } from 'vitest';

/** A controllable stand-in for the system's dark-scheme media query. */
export interface FakeDarkSchemeQuery {
  /** Switches the system preference and notifies the listeners, as the browser does. */
  setSystemDark: (dark: boolean) => void;
  listenerCount: () => number;
}

export function installFakeDarkSchemeQuery(systemDark: boolean): FakeDarkSchemeQuery {
  const listeners = new Set<(event: MediaQueryListEvent) => void>();
  let matches = systemDark;
  const query = {
    get matches() {
      return matches;
    },
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) => {
      listeners.add(listener);
    },
    removeEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) => {
      listeners.delete(listener);
    },
  };
  vi.stubGlobal('matchMedia', (media: string) => {
    if (media !== query.media) throw new Error(`unexpected media query ${media}`);
    return query;
  });
  return {
    setSystemDark: (dark) => {
      matches = dark;
      for (const listener of listeners) listener({ matches: dark } as MediaQueryListEvent);
    },
    listenerCount: () => listeners.size,
  };
}
