import { CircleAlert } from 'lucide-react';
import type { ReactNode } from 'react';
import { MESSAGE_TEXT } from '../../lib/messageColours';

/** An error icon, a title and a hint, as the failure screens show them. */
export function FailureNotice({ title, hint, children }: { title: string; hint: string; children?: ReactNode }) {
  return (
    <div role="alert" className="flex max-w-md flex-col items-center gap-4">
      <CircleAlert aria-hidden="true" className={`size-10 ${MESSAGE_TEXT.error}`} />
      <h2 className="text-xl font-semibold">{title}</h2>
      <p className="text-sm text-muted-foreground">{hint}</p>
      {children}
    </div>
  );
}
