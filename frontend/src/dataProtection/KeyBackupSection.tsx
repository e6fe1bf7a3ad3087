import { AlertTriangle, Download, Upload } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { Button } from '../components/ui/button';
import { useDataSecurityStore, whileBusy } from '../stores/dataSecurityStore';
import { backupEncryptionKey, reloadAfterRestore, restoreEncryptionKey, restoreFailureKey } from './keyRoutines';

export interface KeyBackupSectionProps {
  /** Opens the move-machine wizard on the given path (the guided restore asks for "new"). */
  onOpenWizard: (path: 'new') => void;
}

/** The key-recovery warning, the key backup and the key restore of the data-security section. */
export function KeyBackupSection({ onOpenWizard }: KeyBackupSectionProps) {
  const { t } = useTranslation();
  const busy = useDataSecurityStore((state) => state.busy);
  const recoveryNeeded = useDataSecurityStore((state) => state.keyRecoveryNeeded);
  const setRecoveryNeeded = useDataSecurityStore((state) => state.setKeyRecoveryNeeded);
  const [pasted, setPasted] = useState('');
  const backupButton = useRef<HTMLButtonElement>(null);
  const refocusBackup = useRef(false);

  // The backup button is disabled while the backup runs, which drops the
  // keyboard focus on the page body: it gets it back once the backup is over.
  useEffect(() => {
    if (busy || !refocusBackup.current) return;
    refocusBackup.current = false;
    const focused = document.activeElement;
    if (focused === null || focused === document.body) backupButton.current?.focus();
  }, [busy]);

  const backup = () => {
    refocusBackup.current = true;
    void whileBusy(async () => void (await backupEncryptionKey()));
  };

  useEffect(() => {
    let alive = true;
    setRecoveryNeeded(false);
    api.security
      .status()
      .then((status) => alive && setRecoveryNeeded(status.key_recovery_needed === true))
      .catch(() => alive && setRecoveryNeeded(false));
    return () => {
      alive = false;
    };
  }, [setRecoveryNeeded]);

  const restore = () =>
    whileBusy(async () => {
      try {
        await restoreEncryptionKey(pasted);
        setPasted('');
        setRecoveryNeeded(false);
        reloadAfterRestore();
      } catch (error) {
        toast.error(t(restoreFailureKey(error, 'settings')));
      }
    });

  return (
    <div className="flex flex-col gap-4">
      {recoveryNeeded && (
        <div className="flex flex-col gap-2 rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-100">
          <div className="flex gap-2">
            <AlertTriangle aria-hidden="true" className="size-4 flex-none" />
            <p>{t('settings.recoveryBanner')}</p>
          </div>
          <Button variant="outline" size="sm" className="self-start" onClick={() => onOpenWizard('new')}>
            {t('settings.recoveryGuided')}
          </Button>
        </div>
      )}
      <div className="flex flex-col gap-1">
        <Button ref={backupButton} variant="outline" size="sm" className="self-start" disabled={busy} onClick={backup}>
          <Download aria-hidden="true" className="size-4" />
          {t('settings.backupKey')}
        </Button>
        <p className="text-xs text-muted-foreground">{t('settings.backupKeyHint')}</p>
      </div>
      <div className="flex flex-col gap-1">
        <label htmlFor="restore-key-field" className="text-xs font-medium">
          {t('settings.restoreKey')}
        </label>
        <div className="flex gap-2">
          <input
            id="restore-key-field"
            type="password"
            autoComplete="off"
            className="h-8 flex-1 rounded-md border border-input bg-background px-2 text-sm"
            placeholder={t('settings.restoreKeyPlaceholder')}
            value={pasted}
            disabled={busy}
            onChange={(event) => setPasted(event.target.value)}
          />
          <Button variant="outline" size="sm" disabled={busy || pasted.trim() === ''} onClick={() => void restore()}>
            <Upload aria-hidden="true" className="size-4" />
            {t('settings.restore')}
          </Button>
        </div>
      </div>
    </div>
  );
}
