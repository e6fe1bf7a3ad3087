import { Loader2 } from 'lucide-react';
import { cn } from '../../lib/cn';

/** A spinning loader, hidden from assistive technology; the surrounding text says what is loading. */
export function Spinner({ className }: { className?: string }) {
  return <Loader2 aria-hidden="true" className={cn('animate-spin text-primary', className)} />;
}
