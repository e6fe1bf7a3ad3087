import { AlertTriangle } from 'lucide-react';
import { useLayoutEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { unverifiedSurfacesText, type UnverifiedExport } from './exportDocument';

interface UnverifiedExportDialogProps {
  pending: UnverifiedExport;
  onCancel: () => void;
  onExportAnyway: () => void;
}

/** Asks before exporting a file the backend could not verify; Escape or a click outside cancels. */
export function UnverifiedExportDialog({ pending, onCancel, onExportAnyway }: UnverifiedExportDialogProps) {
  const { t } = useTranslation();
  const cancelRef = useRef<HTMLButtonElement>(null);
  // Attached while the dialog is committed, so Escape works from its first frame.
  useLayoutEffect(() => {
    cancelRef.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onCancel();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onCancel]);

  const surfaces = unverifiedSurfacesText(pending) ?? t('anonymize.unverifiedExportUnknown');
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="unverified-export-title"
        aria-describedby="unverified-export-body"
        className="w-full max-w-md rounded-lg border bg-background p-5 shadow-lg"
      >
        <h2 id="unverified-export-title" className="flex items-center gap-2 text-base font-semibold">
          <AlertTriangle aria-hidden="true" className="size-5 text-amber-600" />
          {t('anonymize.unverifiedExportTitle')}
        </h2>
        <p id="unverified-export-body" className="mt-3 text-sm text-muted-foreground">
          {t('anonymize.unverifiedExportBody', { surfaces })}
        </p>
        <div className="mt-5 flex justify-end gap-2">
          <Button ref={cancelRef} variant="outline" onClick={onCancel}>
            {t('common.cancel')}
          </Button>
          <Button variant="destructive" onClick={onExportAnyway}>
            {t('anonymize.exportAnyway')}
          </Button>
        </div>
      </div>
    </div>
  );
}
