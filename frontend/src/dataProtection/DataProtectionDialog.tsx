import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { cn } from '../lib/cn';
import { useOpenerFocus } from '../hooks/useOpenerFocus';
import { DIALOG_FRAME } from '../components/ui/dialogFrame';

interface DataProtectionDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  wide?: boolean;
  /** When given, a close control in the corner with this accessible name. */
  closeLabel?: string;
}

/** The modal dialog of the data-protection sections: title, optional description, content and buttons. */
export function DataProtectionDialog({ open, onOpenChange, title, description, children, footer, wide, closeLabel }: DataProtectionDialogProps) {
  const focus = useOpenerFocus(open);
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <DialogPrimitive.Content
          {...focus}
          {...(description ? {} : { 'aria-describedby': undefined })}
          className={cn(
            DIALOG_FRAME,
            'gap-4',
            wide ? 'max-w-3xl' : 'max-w-lg',
          )}
        >
          <div className={cn('flex flex-col gap-1.5', closeLabel && 'pr-8')}>
            <DialogPrimitive.Title className="flex items-center gap-2 text-lg font-semibold">{title}</DialogPrimitive.Title>
            {description && <DialogPrimitive.Description className="text-sm text-muted-foreground">{description}</DialogPrimitive.Description>}
          </div>
          {children}
          {footer && <div className="flex justify-end gap-2">{footer}</div>}
          {closeLabel && (
            <DialogPrimitive.Close className="absolute top-4 right-4 rounded-sm opacity-70 hover:opacity-100" aria-label={closeLabel}>
              <X aria-hidden="true" className="size-4" />
            </DialogPrimitive.Close>
          )}
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
