// The dialog that names a new profile or renames the applied one.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { useOpenerFocus } from '../hooks/useOpenerFocus';
import { DIALOG_FRAME } from '../components/ui/dialogFrame';
import { cn } from '../lib/cn';

export type ProfileNameMode = 'create' | 'rename';

export interface ProfileNameDialogProps {
  open: boolean;
  mode: ProfileNameMode;
  name: string;
  saving: boolean;
  onNameChange: (name: string) => void;
  onCancel: () => void;
  onSave: () => void;
}

export const PROFILE_NAME_MAX = 80;

export function ProfileNameDialog({ open, mode, name, saving, onNameChange, onCancel, onSave }: ProfileNameDialogProps) {
  const { t } = useTranslation();
  const focus = useOpenerFocus(open);
  const canSave = !saving && name.trim() !== '';
  return (
    <DialogPrimitive.Root open={open} onOpenChange={(next) => !next && onCancel()}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <DialogPrimitive.Content
          {...focus} className={cn(DIALOG_FRAME, 'max-w-sm gap-4')}>
          <DialogPrimitive.Title className="text-lg font-semibold">
            {mode === 'create' ? t('settings.profiles.saveTitle') : t('settings.profiles.renameTitle')}
          </DialogPrimitive.Title>
          <DialogPrimitive.Description className="text-sm text-muted-foreground">
            {mode === 'create' ? t('settings.profiles.saveDescription') : t('settings.profiles.renameDescription')}
          </DialogPrimitive.Description>
          <label htmlFor="profile-name" className="text-sm font-medium">
            {t('settings.profiles.name')}
          </label>
          <input
            id="profile-name"
            autoFocus
            maxLength={PROFILE_NAME_MAX}
            placeholder={t('settings.profiles.namePlaceholder')}
            value={name}
            onChange={(event) => onNameChange(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !saving) onSave();
            }}
            className="h-9 rounded-md border border-input bg-background px-3 text-sm"
          />
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onCancel}>
              {t('common.cancel')}
            </Button>
            <Button disabled={!canSave} onClick={onSave}>
              {saving && <Spinner className="size-3.5" />}
              {t('common.save')}
            </Button>
          </div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
