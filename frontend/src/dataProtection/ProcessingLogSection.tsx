import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { ProcessingLogDialog } from './ProcessingLogDialog';

/** The processing-log section body: the "View log" button and its dialog. */
export function ProcessingLogSection() {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant="outline" size="sm" className="self-start" onClick={() => setOpen(true)}>
        {t('processingLog.open')}
      </Button>
      <ProcessingLogDialog open={open} onOpenChange={setOpen} />
    </>
  );
}
