import * as DialogPrimitive from '@radix-ui/react-dialog';
import type { ReactNode, RefObject } from 'react';
import { useOpenerFocus } from '../hooks/useOpenerFocus';
import { DIALOG_FRAME } from '../components/ui/dialogFrame';
import { cn } from '../lib/cn';

interface ModalDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description?: ReactNode;
  children?: ReactNode;
  footer: ReactNode;
  /** Takes the focus when the dialog opens instead of its first control. */
  initialFocus?: RefObject<HTMLElement | null>;
  /** Takes the focus when the dialog closes and the control that opened it is gone (or was none). */
  fallbackFocus?: () => HTMLElement | null;
}

/** A centred modal dialog over a dimmed page, with a title, an optional description, content and buttons. */
export function ModalDialog({ open, onOpenChange, title, description, children, footer, initialFocus, fallbackFocus }: ModalDialogProps) {
  const focus = useOpenerFocus(open, { initialFocus, fallbackFocus });
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <DialogPrimitive.Content
          {...(description ? {} : { 'aria-describedby': undefined })}
          {...focus}
          className={cn(DIALOG_FRAME, 'max-w-md gap-4')}
        >
          <div className="flex flex-col gap-1.5">
            <DialogPrimitive.Title className="text-lg font-semibold">{title}</DialogPrimitive.Title>
            {description && (
              <DialogPrimitive.Description className="text-sm text-muted-foreground">{description}</DialogPrimitive.Description>
            )}
          </div>
          {children}
          <div className="flex justify-end gap-2">{footer}</div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
