import * as MenuPrimitive from '@radix-ui/react-dropdown-menu';
import { Circle } from 'lucide-react';
import { createContext, useContext, useState, type ComponentPropsWithoutRef } from 'react';
import { cn } from '../../lib/cn';

const MenuOpenContext = createContext(false);

/** True inside a drop-down menu (its trigger, its tooltip) while the menu is open. */
export function useMenuOpen(): boolean {
  return useContext(MenuOpenContext);
}

/** A drop-down menu that tells what it holds whether it is open, so a tooltip on its trigger keeps out of its way. */
export function DropdownMenu({ open: openProp, defaultOpen = false, onOpenChange, ...props }: ComponentPropsWithoutRef<typeof MenuPrimitive.Root>) {
  const [ownOpen, setOwnOpen] = useState(defaultOpen);
  const open = openProp ?? ownOpen;
  const change = (next: boolean) => {
    setOwnOpen(next);
    onOpenChange?.(next);
  };
  return (
    <MenuOpenContext.Provider value={open}>
      <MenuPrimitive.Root open={open} onOpenChange={change} {...props} />
    </MenuOpenContext.Provider>
  );
}
export const DropdownMenuTrigger = MenuPrimitive.Trigger;
export const DropdownMenuRadioGroup = MenuPrimitive.RadioGroup;

/** Space kept between an open menu and the window's edges. */
export const MENU_EDGE_GAP_PX = 8;

/**
 * An open menu. It stays inside the window: it takes the side with room, is
 * never taller or wider than the room the window leaves it and scrolls inside
 * itself when its entries need more; it is as wide as its longest entry
 * (the positioning wrapper is as wide as its content).
 */
export function DropdownMenuContent({ className, sideOffset = 4, collisionPadding = MENU_EDGE_GAP_PX, ...props }: ComponentPropsWithoutRef<typeof MenuPrimitive.Content>) {
  return (
    <MenuPrimitive.Portal>
      <MenuPrimitive.Content
        sideOffset={sideOffset}
        collisionPadding={collisionPadding}
        className={cn(
          'z-50 min-w-36 overflow-y-auto overscroll-contain rounded-md border bg-popover p-1 text-popover-foreground shadow-md',
          'max-h-(--radix-dropdown-menu-content-available-height) max-w-(--radix-dropdown-menu-content-available-width)',
          className,
        )}
        {...props}
      />
    </MenuPrimitive.Portal>
  );
}

export function DropdownMenuRadioItem({ className, children, ...props }: ComponentPropsWithoutRef<typeof MenuPrimitive.RadioItem>) {
  return (
    <MenuPrimitive.RadioItem
      className={cn(
        'relative flex cursor-default items-center gap-2 rounded-sm py-1.5 pr-2 pl-8 text-sm select-none',
        'focus:bg-accent focus:text-accent-foreground data-[disabled]:pointer-events-none data-[disabled]:opacity-50',
        className,
      )}
      {...props}
    >
      <span className="absolute left-2 flex size-3.5 items-center justify-center">
        <MenuPrimitive.ItemIndicator>
          <Circle aria-hidden="true" className="size-2 fill-current" />
        </MenuPrimitive.ItemIndicator>
      </span>
      {children}
    </MenuPrimitive.RadioItem>
  );
}

export function DropdownMenuItem({ className, ...props }: ComponentPropsWithoutRef<typeof MenuPrimitive.Item>) {
  return (
    <MenuPrimitive.Item
      className={cn(
        'relative flex cursor-default items-center gap-2 rounded-sm px-2 py-1.5 text-sm select-none',
        'focus:bg-accent focus:text-accent-foreground data-[disabled]:pointer-events-none data-[disabled]:opacity-50',
        className,
      )}
      {...props}
    />
  );
}
