// The find-in-document bar floating over the document column.
import { CaseSensitive, ChevronDown, ChevronUp, WholeWord, X } from 'lucide-react';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { cn } from '../lib/cn';

export interface SearchBarProps {
  query: string;
  onQueryChange: (text: string) => void;
  caseSensitive: boolean;
  onToggleCase: (pressed: boolean) => void;
  wholeWord: boolean;
  onToggleWholeWord: (pressed: boolean) => void;
  matchCount: number;
  currentIndex: number;
  onNext: () => void;
  onPrev: () => void;
  onClose: () => void;
  disabledReason?: string | null;
  /** The text holds more matches than `matchCount`; only the first `matchCount` are shown. */
  capped?: boolean;
}

export function SearchBar({
  query,
  onQueryChange,
  caseSensitive,
  onToggleCase,
  wholeWord,
  onToggleWholeWord,
  matchCount,
  currentIndex,
  onNext,
  onPrev,
  onClose,
  disabledReason,
  capped = false,
}: SearchBarProps) {
  const { t } = useTranslation();
  const inputRef = useRef<HTMLInputElement>(null);
  const disabled = Boolean(disabledReason);

  useEffect(() => {
    inputRef.current?.focus();
    inputRef.current?.select();
  }, []);

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      if (event.shiftKey) onPrev();
      else onNext();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      onClose();
    }
  };

  let status = '';
  if (disabledReason) status = disabledReason;
  else if (query === '') status = '';
  else if (matchCount === 0) status = t('search.noResults');
  else if (capped) status = t('search.resultsCapped', { current: currentIndex + 1, total: matchCount });
  else status = t('search.results', { current: currentIndex + 1, total: matchCount });

  const toggleClass = (pressed: boolean) => cn('size-7', pressed && 'bg-accent text-accent-foreground');

  return (
    <div className="absolute top-2 right-4 z-20 flex items-center gap-1 rounded-md border bg-background p-1 shadow-md" role="search">
      <input
        ref={inputRef}
        type="text"
        value={query}
        disabled={disabled}
        placeholder={t('search.placeholder')}
        aria-label={t('search.placeholder')}
        onChange={(event) => onQueryChange(event.target.value)}
        onKeyDown={handleKeyDown}
        className="h-7 w-48 rounded border border-input bg-background px-2 text-sm disabled:opacity-50"
      />
      <span className="min-w-12 px-1 text-xs whitespace-nowrap text-muted-foreground" aria-live="polite">
        {status}
      </span>
      <Button
        variant="ghost"
        size="icon"
        className={toggleClass(caseSensitive)}
        aria-label={t('search.caseSensitive')}
        title={t('search.caseSensitive')}
        aria-pressed={caseSensitive}
        disabled={disabled}
        onClick={() => onToggleCase(!caseSensitive)}
      >
        <CaseSensitive className="size-4" aria-hidden="true" />
      </Button>
      <Button
        variant="ghost"
        size="icon"
        className={toggleClass(wholeWord)}
        aria-label={t('search.wholeWord')}
        title={t('search.wholeWord')}
        aria-pressed={wholeWord}
        disabled={disabled}
        onClick={() => onToggleWholeWord(!wholeWord)}
      >
        <WholeWord className="size-4" aria-hidden="true" />
      </Button>
      <Button
        variant="ghost"
        size="icon"
        className="size-7"
        aria-label={t('search.previous')}
        title={t('search.previous')}
        disabled={disabled || matchCount === 0}
        onClick={onPrev}
      >
        <ChevronUp className="size-4" aria-hidden="true" />
      </Button>
      <Button
        variant="ghost"
        size="icon"
        className="size-7"
        aria-label={t('search.next')}
        title={t('search.next')}
        disabled={disabled || matchCount === 0}
        onClick={onNext}
      >
        <ChevronDown className="size-4" aria-hidden="true" />
      </Button>
      <Button variant="ghost" size="icon" className="size-7" aria-label={t('search.close')} title={t('search.close')} onClick={onClose}>
        <X className="size-4" aria-hidden="true" />
      </Button>
    </div>
  );
}
