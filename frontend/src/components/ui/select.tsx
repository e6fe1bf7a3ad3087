// A drop-down of fixed choices, drawn by the page in the theme's colours: the
// closed control and its open list alike. (The web view draws a native select
// and its list in the desktop's light colours, whatever the page asks for.)
// The list opens beside the control, never leaves the window, scrolls inside
// itself when the window is short, and is at least as wide as the control.
// The chosen row carries a check mark; the row under the pointer or the
// keyboard is drawn in the accent colours, both readable in either theme.
import * as SelectPrimitive from '@radix-ui/react-select';
import { Check, ChevronDown, ChevronUp } from 'lucide-react';
import type { ComponentPropsWithoutRef, ReactNode } from 'react';
import { cn } from '../../lib/cn';
import { MENU_EDGE_GAP_PX } from './dropdown-menu';

export interface SelectProps {
  value: string;
  onValueChange: (value: string) => void;
  children: ReactNode;
  disabled?: boolean;
  id?: string;
  'aria-label'?: string;
  /** Classes of the control's size and text (height, padding, font size). */
  className?: string;
  /** Classes that place the control (its width and alignment). */
  wrapperClassName?: string;
}

export function Select({ value, onValueChange, children, disabled, id, className, wrapperClassName, 'aria-label': ariaLabel }: SelectProps) {
  return (
    <SelectPrimitive.Root value={value} onValueChange={onValueChange} disabled={disabled}>
      <SelectPrimitive.Trigger
        id={id}
        aria-label={ariaLabel}
        data-value={value}
        className={cn(
          'inline-flex min-w-0 items-center justify-between gap-2 rounded-md border border-input bg-background text-foreground',
          'disabled:cursor-not-allowed disabled:opacity-50',
          wrapperClassName,
          className,
        )}
      >
        <span className="min-w-0 truncate">
          <SelectPrimitive.Value />
        </span>
        <SelectPrimitive.Icon asChild>
          <ChevronDown aria-hidden="true" className="size-4 shrink-0 opacity-70" />
        </SelectPrimitive.Icon>
      </SelectPrimitive.Trigger>
      <SelectPrimitive.Portal>
        <SelectPrimitive.Content
          position="popper"
          sideOffset={4}
          collisionPadding={MENU_EDGE_GAP_PX}
          className={cn(
            'relative z-50 flex flex-col overflow-hidden rounded-md border bg-popover text-popover-foreground shadow-md',
            'max-h-(--radix-select-content-available-height) max-w-(--radix-select-content-available-width) min-w-(--radix-select-trigger-width)',
          )}
        >
          <SelectPrimitive.ScrollUpButton className="flex shrink-0 cursor-default items-center justify-center py-1">
            <ChevronUp aria-hidden="true" className="size-4" />
          </SelectPrimitive.ScrollUpButton>
          <SelectPrimitive.Viewport className="p-1">{children}</SelectPrimitive.Viewport>
          <SelectPrimitive.ScrollDownButton className="flex shrink-0 cursor-default items-center justify-center py-1">
            <ChevronDown aria-hidden="true" className="size-4" />
          </SelectPrimitive.ScrollDownButton>
        </SelectPrimitive.Content>
      </SelectPrimitive.Portal>
    </SelectPrimitive.Root>
  );
}

/** One choice; `data-value` names it to tests and tools that pick it. */
export function SelectItem({ className, children, value, ...props }: ComponentPropsWithoutRef<typeof SelectPrimitive.Item>) {
  return (
    <SelectPrimitive.Item
      value={value}
      data-value={value}
      className={cn(
        'relative flex w-full cursor-default items-center rounded-sm py-1.5 pr-8 pl-2 text-sm whitespace-nowrap select-none',
        'data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground data-[disabled]:pointer-events-none data-[disabled]:text-muted-foreground',
        className,
      )}
      {...props}
    >
      <span className="absolute right-2 flex size-3.5 items-center justify-center">
        <SelectPrimitive.ItemIndicator>
          <Check aria-hidden="true" className="size-4" />
        </SelectPrimitive.ItemIndicator>
      </span>
      <SelectPrimitive.ItemText>{children}</SelectPrimitive.ItemText>
    </SelectPrimitive.Item>
  );
}

/** A titled group of choices. */
export function SelectGroup({ label, children }: { label: string; children: ReactNode }) {
  return (
    <SelectPrimitive.Group>
      <SelectPrimitive.Label className="px-2 py-1.5 text-xs font-semibold text-muted-foreground">{label}</SelectPrimitive.Label>
      {children}
    </SelectPrimitive.Group>
  );
}

export function SelectSeparator() {
  return <SelectPrimitive.Separator className="-mx-1 my-1 h-px bg-border" />;
}
