// One detection segment of a line, painted as a mark carrying the review's DOM hooks.
import type { TFunction } from 'i18next';
import { memo, type KeyboardEvent, type MouseEvent, type ReactNode, type Ref } from 'react';
import { useTranslation } from 'react-i18next';
import type { Detection } from '../api/records';
import { customLabelOf } from '../detection/visibility';
import { piiColorClasses } from '../detection/piiTypes';
import { cn } from '../lib/cn';
import { useDetectionStore } from '../stores/detectionStore';
import {
  HIDDEN_BY_THRESHOLD_CLASS,
  HIDDEN_BY_TYPE_CLASS,
  HIGHLIGHT_CLASS,
  isBelowThreshold,
  isHiddenByType,
} from './highlightClasses';

export interface HighlightMarkProps {
  detection: Detection;
  isSelected: boolean;
  onClick: (detection: Detection, element: HTMLElement) => void;
  /** Opens the popover without toggling; keyboard activation never closes it. */
  onActivate?: (detection: Detection, element: HTMLElement) => void;
  children: ReactNode;
  ref?: Ref<HTMLElement>;
}

/** The custom label a mark carries: only an OTHER detection's. */
export function markCustomLabel(detection: Detection): string | null {
  return detection.pii_type === 'OTHER' ? customLabelOf(detection) : null;
}

/** The accessible name of a mark: its type (or custom label), text and rounded confidence, in the app's language. */
export function markLabel(detection: Detection, t: TFunction): string {
  return t('review.markLabel', {
    type: markCustomLabel(detection) ?? t(`piiTypes.${detection.pii_type}`, { defaultValue: detection.pii_type }),
    text: detection.text,
    confidence: Math.round(detection.confidence * 100),
  });
}

function HighlightMarkView({ detection, isSelected, onClick, onActivate, children, ref, ...rest }: HighlightMarkProps) {
  // Read once per render so a mark painted later already has the right classes;
  // changes afterwards reach existing marks through the DOM passes, not a render.
  const { confidenceThreshold, enabledTypes, disabledLabels } = useDetectionStore.getState();
  const { t } = useTranslation();
  const customLabel = markCustomLabel(detection);
  const colors = piiColorClasses(detection.pii_type);

  const handleClick = (event: MouseEvent<HTMLElement>) => {
    event.stopPropagation();
    onClick(detection, event.currentTarget);
  };
  const handleKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    (onActivate ?? onClick)(detection, event.currentTarget);
  };

  return (
    <mark
      {...rest}
      ref={ref}
      role="button"
      tabIndex={0}
      aria-label={markLabel(detection, t)}
      data-pii-confidence={detection.confidence}
      data-pii-type={detection.pii_type}
      data-custom-label={customLabel ?? undefined}
      data-pii-status={detection.status}
      data-detection-id={detection.id}
      className={cn(
        HIGHLIGHT_CLASS,
        colors.bg,
        colors.text,
        colors.border,
        isBelowThreshold(detection.confidence, confidenceThreshold) && HIDDEN_BY_THRESHOLD_CLASS,
        isHiddenByType(detection.pii_type, customLabel, new Set(enabledTypes), new Set(disabledLabels)) &&
          HIDDEN_BY_TYPE_CLASS,
        isSelected && 'ring-2 ring-primary ring-offset-1',
      )}
      onClick={handleClick}
      onKeyDown={handleKeyDown}
    >
      {children}
    </mark>
  );
}

export const HighlightMark = memo(HighlightMarkView);
