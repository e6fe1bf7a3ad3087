import { ShieldAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { KeyRecoveryRestoreButton } from '../dataProtection/KeyRecoveryRestoreButton';

/** Shown instead of the add-document page while stored documents cannot be decrypted; its button opens the restore guide. */
export function KeyRecoveryNotice() {
  const { t } = useTranslation();
  return (
    <div role="alert" className="mx-auto my-auto flex max-w-xl gap-3 rounded-lg border border-amber-300 bg-amber-50 p-5 text-amber-900 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-100">
      <ShieldAlert aria-hidden="true" className="size-5 flex-none" />
      <div className="flex flex-col gap-2">
        <h2 className="font-semibold">{t('recovery.title')}</h2>
        <p className="text-sm">{t('recovery.body')}</p>
        <KeyRecoveryRestoreButton />
      </div>
    </div>
  );
}
