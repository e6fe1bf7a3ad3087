// The "What's new" dialog: every version's changes in the view language.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { RELEASE_NOTES } from './releaseNotes';
import { useOpenerFocus } from '../hooks/useOpenerFocus';
import { DIALOG_FRAME } from '../components/ui/dialogFrame';
import { cn } from '../lib/cn';

export interface ReleaseNotesDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function ReleaseNotesDialog({ open, onOpenChange }: ReleaseNotesDialogProps) {
  const { t, i18n } = useTranslation();
  const focus = useOpenerFocus(open);
  const german = (i18n.resolvedLanguage ?? i18n.language ?? '').startsWith('de');
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <DialogPrimitive.Content
          {...focus} className={cn(DIALOG_FRAME, 'max-w-lg gap-4')}>
          <div className="flex flex-col gap-1.5">
            <DialogPrimitive.Title className="text-lg font-semibold">{t('settings.whatsNew')}</DialogPrimitive.Title>
            <DialogPrimitive.Description className="text-sm text-muted-foreground">{t('settings.whatsNewDescription')}</DialogPrimitive.Description>
          </div>
          <div className="max-h-96 overflow-y-auto pr-2">
            {RELEASE_NOTES.map((note) => (
              <div key={note.version} className="mb-4">
                <div className="flex items-baseline gap-2">
                  <span className="font-semibold">{t('settings.version', { version: note.version })}</span>
                  {note.date && <span className="text-xs text-muted-foreground">{note.date}</span>}
                </div>
                <ul className="mt-1 list-disc pl-5 text-sm">
                  {(german ? note.de : note.en).map((text) => (
                    <li key={text}>{text}</li>
                  ))}
                </ul>
              </div>
            ))}
          </div>
          <DialogPrimitive.Close className="absolute top-4 right-4 rounded-sm opacity-70 hover:opacity-100" aria-label={t('common.close')}>
            <X className="size-4" />
          </DialogPrimitive.Close>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
