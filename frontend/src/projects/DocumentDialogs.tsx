import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { ModalDialog } from './ModalDialog';

export interface DocumentAction {
  kind: 'delete' | 'purge';
  documentId: string;
  shownName: string;
}

/**
 * The question before deleting or purging a listed document. The
 * confirming button is busy while the action runs; the dialog closes when
 * it has ended, however it ended.
 */
export function DocumentActionDialog({
  action,
  onClose,
  run,
  fallbackFocus,
}: {
  action: DocumentAction | null;
  onClose: () => void;
  run: (action: DocumentAction) => Promise<void>;
  fallbackFocus?: () => HTMLElement | null;
}) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const purge = action?.kind === 'purge';

  const confirm = async () => {
    if (!action) return;
    setBusy(true);
    try {
      await run(action);
    } finally {
      setBusy(false);
      onClose();
    }
  };

  return (
    <ModalDialog
      open={action !== null}
      fallbackFocus={fallbackFocus}
      onOpenChange={(open) => {
        if (!open && !busy) onClose();
      }}
      title={purge ? t('documents.purgeTitle') : t('documents.deleteTitle')}
      description={
        action &&
        (purge
          ? t('documents.purgeConfirm', { name: action.shownName })
          : t('documents.deleteConfirm', { name: action.shownName }))
      }
      footer={
        <>
          <Button variant="outline" onClick={onClose} disabled={busy}>
            {t('common.cancel')}
          </Button>
          <Button variant="destructive" onClick={() => void confirm()} disabled={busy}>
            {busy && <Spinner className="size-4 text-destructive-foreground" />}
            {purge ? t('documents.purge') : t('common.delete')}
          </Button>
        </>
      }
    />
  );
}
