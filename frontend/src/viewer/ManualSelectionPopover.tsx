// The small card over a text selection that marks it as personal data by hand.
import { Plus } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { ALL_PII_TYPES } from '../detection/piiTypes';
import { placeAddBar } from './addBarPlacement';
import type { PendingSelection } from './selectionOffsets';
import { Select, SelectItem } from '../components/ui/select';

export interface ManualSelectionPopoverProps {
  selection: PendingSelection | null;
  customLabels: readonly string[];
  onMark: (start: number, end: number, text: string, type: string, customLabel?: string) => void;
  onDismiss: () => void;
}

export const LABEL_VALUE_PREFIX = 'label:';
/** Presses outside count only from this long after the selection appeared, so its own gesture does not dismiss it. */
export const OUTSIDE_PRESS_DELAY_MS = 100;

/** The type and custom label a select value stands for. */
export function markTarget(value: string): { type: string; customLabel?: string } {
  if (value.startsWith(LABEL_VALUE_PREFIX)) return { type: 'OTHER', customLabel: value.slice(LABEL_VALUE_PREFIX.length) };
  return { type: value };
}

/** True inside the floating content of an open popover or menu, which a press must not dismiss the card from. */
function insideFloatingContent(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('[data-radix-popper-content-wrapper], [role="listbox"], [role="menu"]') !== null;
}

export function ManualSelectionPopover({ selection, customLabels, onMark, onDismiss }: ManualSelectionPopoverProps) {
  const { t } = useTranslation();
  const [choice, setChoice] = useState<string>('PERSON');
  const cardRef = useRef<HTMLDivElement>(null);
  const dismissRef = useRef(onDismiss);
  useEffect(() => {
    dismissRef.current = onDismiss;
  });

  useEffect(() => {
    if (!selection) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      // Escape in the open type list closes only the list (the list marks the key as handled).
      if (event.key === 'Escape' && !event.defaultPrevented) dismissRef.current();
    };
    const onMouseDown = (event: MouseEvent) => {
      if (cardRef.current?.contains(event.target as Node)) return;
      if (insideFloatingContent(event.target)) return;
      dismissRef.current();
    };
    document.addEventListener('keydown', onKeyDown);
    const timer = setTimeout(() => document.addEventListener('mousedown', onMouseDown), OUTSIDE_PRESS_DELAY_MS);
    return () => {
      clearTimeout(timer);
      document.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('mousedown', onMouseDown);
    };
  }, [selection]);

  // The bar stays inside the text pane it is drawn over (its parent), also
  // for a selection at the pane's edge.
  useLayoutEffect(() => {
    const card = cardRef.current;
    const pane = card?.parentElement;
    if (!card || !pane || !selection) return;
    const { width, height } = card.getBoundingClientRect();
    const place = placeAddBar(
      { x: selection.anchorX, aboveY: selection.anchorY, belowY: selection.belowY ?? selection.anchorY },
      { width, height },
      pane.getBoundingClientRect(),
    );
    card.style.left = `${place.left}px`;
    card.style.top = `${place.top}px`;
    card.style.visibility = 'visible';
  }, [selection, choice]);

  if (!selection) return null;

  const mark = () => {
    const { type, customLabel } = markTarget(choice);
    if (customLabel !== undefined) onMark(selection.start, selection.end, selection.text, type, customLabel);
    else onMark(selection.start, selection.end, selection.text, type);
  };

  return (
    <div
      ref={cardRef}
      role="dialog"
      aria-label={t('review.addManual')}
      className="fixed z-50 flex items-center gap-2 rounded-md border bg-popover p-2 text-sm text-popover-foreground shadow-lg"
      data-testid="manual-add-bar"
      style={{ left: selection.anchorX, top: selection.anchorY, visibility: 'hidden' }}
    >
      <Plus className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
      <span className="max-w-[120px] truncate font-mono text-xs" title={selection.text}>
        "{selection.text}"
      </span>
      <Select
        value={choice}
        onValueChange={(value) => setChoice(value)}
        className="h-8 px-2 text-xs"
        aria-label={t('review.manualType')}
      >
        {ALL_PII_TYPES.map((type) => (
          <SelectItem key={type} value={type}>
            {t(`piiTypes.${type}`)}
          </SelectItem>
        ))}
        {customLabels.map((label) => (
          <SelectItem key={`${LABEL_VALUE_PREFIX}${label}`} value={`${LABEL_VALUE_PREFIX}${label}`} className="font-mono">
            {label}
          </SelectItem>
        ))}
      </Select>
      <Button size="sm" onClick={mark}>
        {t('review.addManual')}
      </Button>
      <Button size="icon" variant="ghost" className="size-7" aria-label={t('common.close')} onClick={onDismiss}>
        ✕
      </Button>
    </div>
  );
}
