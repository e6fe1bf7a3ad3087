// A drop-down of fixed choices. The web view draws a native select in its own
// light colours whatever the page asks for, so the control is drawn by the
// page instead: no native appearance, the page's own background and text, and
// a chevron in the text colour. The choices keep the native list, which the
// desktop draws in its own readable colours.
import { ChevronDown } from 'lucide-react';
import { forwardRef, type SelectHTMLAttributes } from 'react';
import { cn } from '../../lib/cn';

export interface SelectProps extends SelectHTMLAttributes<HTMLSelectElement> {
  /** Classes of the wrapper that places the control (its width and alignment). */
  wrapperClassName?: string;
}

export const Select = forwardRef<HTMLSelectElement, SelectProps>(function Select({ className, wrapperClassName, children, ...props }, ref) {
  return (
    <span className={cn('relative inline-flex', wrapperClassName)}>
      <select
        ref={ref}
        className={cn(
          'w-full appearance-none rounded-md border border-input bg-background text-foreground pr-8!',
          'focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:cursor-not-allowed disabled:opacity-50',
          className,
        )}
        {...props}
      >
        {children}
      </select>
      <ChevronDown aria-hidden="true" className="pointer-events-none absolute top-1/2 right-2.5 size-4 -translate-y-1/2 opacity-70" />
    </span>
  );
});
