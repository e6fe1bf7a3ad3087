import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { Button } from '../components/ui/button';
import { forgetRecentDocuments } from '../platform/desktopServices';
import { Spinner } from '../components/ui/spinner';
import { useDataSecurityStore, whileBusy } from '../stores/dataSecurityStore';
import { DataProtectionDialog } from './DataProtectionDialog';

interface DeleteAllDataSectionProps {
  /** Starts the application again after the deletion; the page reload unless a test says otherwise. */
  onDeleted?: () => void;
}

/** "Delete all data" behind its confirmation dialog; the page starts again afterwards. */
export function DeleteAllDataSection({ onDeleted = () => window.location.reload() }: DeleteAllDataSectionProps) {
  const { t } = useTranslation();
  const busy = useDataSecurityStore((state) => state.busy);
  const [open, setOpen] = useState(false);

  const confirm = () =>
    whileBusy(async () => {
      try {
        await api.security.deleteAllData();
        // Earlier versions' file dialogs left document names in the desktop's recent files.
        await forgetRecentDocuments();
        toast.success(t('settings.allDataDeleted'));
        setOpen(false);
        onDeleted();
      } catch {
        toast.error(t('common.error'));
      }
    });

  return (
    <div className="flex flex-col gap-1">
      <Button variant="destructive" size="sm" className="self-start" disabled={busy} onClick={() => setOpen(true)}>
        <Trash2 aria-hidden="true" className="size-4" />
        {t('settings.deleteAllData')}
      </Button>
      <p className="text-xs text-muted-foreground">{t('settings.deleteAllDataHint')}</p>
      <DataProtectionDialog
        open={open}
        onOpenChange={(next) => !busy && setOpen(next)}
        title={t('settings.deleteAllConfirmTitle')}
        description={t('settings.deleteAllConfirmBody')}
        footer={
          <>
            <Button variant="outline" disabled={busy} onClick={() => setOpen(false)}>
              {t('common.cancel')}
            </Button>
            <Button variant="destructive" disabled={busy} onClick={() => void confirm()}>
              {busy && <Spinner className="size-4" />}
              {t('settings.deleteAllData')}
            </Button>
          </>
        }
      />
    </div>
  );
}
