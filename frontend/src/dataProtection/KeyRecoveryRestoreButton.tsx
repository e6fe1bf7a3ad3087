import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { MoveMachineWizard } from './MoveMachineWizard';

/** The key-recovery notice's "Restore key backup" button with its own wizard, opened on the new-machine path. */
export function KeyRecoveryRestoreButton() {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant="outline" size="sm" className="self-start" onClick={() => setOpen(true)}>
        {t('recovery.restoreAction')}
      </Button>
      <MoveMachineWizard open={open} onOpenChange={setOpen} initialPath="new" />
    </>
  );
}
