// The state of the integration switch: the last status the host answered,
// whether a switch request runs, and the switching itself.
import { useCallback, useEffect, useState } from 'react';
import { toast } from 'sonner';
import { isDesktop } from '../platform/hostChannel';
import { getIntegrationStatus, setIntegrationEnabled, type IntegrationStatus } from '../platform/integration';

export interface IntegrationSwitch {
  /** The status last answered by the host; null until the first answer (or for good when it failed). */
  status: IntegrationStatus | null;
  busy: boolean;
  /** Whether the switch shows on. */
  checked: boolean;
  /** Whether the switch can be used: a status is known and no request runs. */
  usable: boolean;
  toggle: (enabled: boolean) => Promise<void>;
}

/** Asks the host for the status once per mount (desktop only) and switches through it. */
export function useIntegrationSwitch(errorText: string): IntegrationSwitch {
  const [status, setStatus] = useState<IntegrationStatus | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!isDesktop()) return;
    let mounted = true;
    getIntegrationStatus()
      .then((answer) => mounted && setStatus(answer))
      .catch(() => undefined);
    return () => {
      mounted = false;
    };
  }, []);

  const toggle = useCallback(
    async (enabled: boolean) => {
      setBusy(true);
      try {
        setStatus(await setIntegrationEnabled(enabled));
      } catch {
        // The host's own text is not shown; the switch stays where it was.
        toast.error(errorText);
      } finally {
        setBusy(false);
      }
    },
    [errorText],
  );

  return { status, busy, checked: status?.enabled ?? false, usable: status !== null && !busy, toggle };
}
