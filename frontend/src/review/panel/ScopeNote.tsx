// The foot of the review panel: what the detection covers and what stays with
// the user. Folds to one line; starts folded in a short window.
import { ChevronRight } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '../../lib/cn';
import { isShortWindow } from './shortWindow';

export function ScopeNote() {
  const { t } = useTranslation();
  const [open, setOpen] = useState(() => !isShortWindow());
  return (
    <button
      type="button"
      aria-expanded={open}
      data-testid="scope-note"
      data-focus-inset=""
      className="flex w-full items-start gap-1 border-t px-3 py-2 text-left text-[11px] text-muted-foreground hover:text-foreground"
      onClick={() => setOpen((value) => !value)}
    >
      <ChevronRight aria-hidden="true" className={cn('mt-px size-3 shrink-0 transition-transform', open && 'rotate-90')} />
      <span className={open ? undefined : 'line-clamp-1'}>{t('review.scopeNote')}</span>
    </button>
  );
}
