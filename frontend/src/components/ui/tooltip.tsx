import * as TooltipPrimitive from '@radix-ui/react-tooltip';
import { useEffect, useState, type ReactElement, type ReactNode } from 'react';
import { useMenuOpen } from './dropdown-menu';

export const TooltipProvider = TooltipPrimitive.Provider;

/**
 * Shows `content` beside the child while it is hovered or focused. On the
 * trigger of a drop-down menu it closes when the menu opens and stays closed
 * while the menu is open, also when its opening delay runs out meanwhile.
 */
export function Tooltip({ content, children }: { content: ReactNode; children: ReactElement }) {
  const menuOpen = useMenuOpen();
  const [open, setOpen] = useState(false);
  useEffect(() => {
    if (menuOpen) setOpen(false);
  }, [menuOpen]);
  return (
    <TooltipPrimitive.Root open={open && !menuOpen} onOpenChange={(next) => setOpen(next && !menuOpen)}>
      <TooltipPrimitive.Trigger asChild>{children}</TooltipPrimitive.Trigger>
      <TooltipPrimitive.Portal>
        <TooltipPrimitive.Content
          sideOffset={4}
          className="z-50 rounded-md border bg-popover px-3 py-1.5 text-xs text-popover-foreground shadow-md"
        >
          {content}
        </TooltipPrimitive.Content>
      </TooltipPrimitive.Portal>
    </TooltipPrimitive.Root>
  );
}
