// The form on a detection's mark: confirm, reject or reclassify it.
import * as PopoverPrimitive from '@radix-ui/react-popover';
import { Check, ChevronRight, X } from 'lucide-react';
import { cloneElement, isValidElement, useRef, type ReactNode, type Ref, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import type { Detection } from '../api/records';
import { Button } from '../components/ui/button';
import { MENU_EDGE_GAP_PX } from '../components/ui/dropdown-menu';
import { customLabelOf } from '../detection/visibility';
import { piiColorClasses } from '../detection/piiTypes';
import { cn } from '../lib/cn';
import { formatSources } from '../detection/formatSources';
import { useDetectionStore } from '../stores/detectionStore';
import { isStreamedDetection } from '../stores/streamedDetections';
import { ColorDot, ReclassifyMenu } from './ReclassifyMenu';

export interface DetectionPopoverProps {
  detection: Detection;
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
  onConfirm: () => void;
  onReject: () => void;
  onReclassify: (type: string, customLabel?: string) => void;
  customLabels: readonly string[];
  children: ReactNode;
}

/** The level word of a confidence: high from 0.9, medium from 0.6. */
export function confidenceLevelKey(confidence: number): string {
  if (confidence >= 0.9) return 'review.confidenceHigh';
  if (confidence >= 0.6) return 'review.confidenceMedium';
  return 'review.confidenceLow';
}

/**
 * Actions on a streamed detection would address an id the backend never
 * issued. They wait until the run has replaced the list with the stored
 * detections; a run that ended without doing so leaves them locked.
 */
export function reviewActionsLocked(detection: Pick<Detection, 'id'>): boolean {
  return isStreamedDetection(detection);
}

function PopoverBody({ detection, onOpenChange, onConfirm, onReject, onReclassify, customLabels }: Omit<DetectionPopoverProps, 'isOpen' | 'children'>) {
  const { t } = useTranslation();
  const isDetecting = useDetectionStore((state) => state.isDetecting);
  const locked = reviewActionsLocked(detection);
  const colors = piiColorClasses(detection.pii_type);
  const confirmed = detection.status === 'confirmed';
  const rejected = detection.status === 'rejected';
  const act = (action: () => void) => () => {
    action();
    onOpenChange(false);
  };

  return (
    <>
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <p className="truncate text-sm font-medium" title={detection.text}>
            {detection.text}
          </p>
          <div className="mt-1 flex flex-wrap items-center gap-2 text-xs">
            <span className={cn('rounded border px-1.5 py-0.5 font-medium', colors.bg, colors.text, colors.border)}>
              {t(`piiTypes.${detection.pii_type}`)}
            </span>
            <span className="text-muted-foreground">
              {Math.round(detection.confidence * 100)}% · {t(confidenceLevelKey(detection.confidence))}
            </span>
          </div>
          <p className="mt-1 text-xs text-muted-foreground">{formatSources(detection.source, t)}</p>
        </div>
        <PopoverPrimitive.Close asChild>
          <Button variant="ghost" size="icon" className="size-6" aria-label={t('common.close')}>
            <X className="size-3.5" aria-hidden="true" />
          </Button>
        </PopoverPrimitive.Close>
      </div>
      {locked && (
        <p className="mt-2 text-xs text-muted-foreground">
          {isDetecting ? t('review.actionsAfterDetection') : t('review.actionsNeedRedetect')}
        </p>
      )}
      <div className="mt-3 flex gap-2">
        <Button
          size="sm"
          variant={confirmed ? 'default' : 'outline'}
          className="flex-1"
          disabled={confirmed || locked}
          onClick={act(onConfirm)}
        >
          <Check className="size-3.5" aria-hidden="true" />
          {confirmed ? t('review.confirmed') : t('review.confirm')}
        </Button>
        <Button
          size="sm"
          variant={rejected ? 'destructive' : 'outline'}
          className="flex-1"
          disabled={rejected || locked}
          onClick={act(onReject)}
        >
          <X className="size-3.5" aria-hidden="true" />
          {rejected ? t('review.rejected') : t('review.reject')}
        </Button>
      </div>
      <div className="my-2 h-px bg-border" />
      <ReclassifyMenu
        currentType={detection.pii_type}
        currentLabel={detection.pii_type === 'OTHER' ? customLabelOf(detection) : null}
        customLabels={customLabels}
        onSelect={(type) => act(() => onReclassify(type))()}
        onSelectLabel={(label) => act(() => onReclassify('OTHER', label))()}
        trigger={
          <Button size="sm" variant="ghost" className="w-full justify-start" disabled={locked}>
            <ColorDot type={detection.pii_type} />
            <span className="flex-1 text-left">{t('review.reclassify')}</span>
            <ChevronRight className="size-3.5" aria-hidden="true" />
          </Button>
        }
      />
    </>
  );
}

/**
 * The mark with its form. The popover machinery exists only while the form is
 * open: a closed mark is the mark alone, so the marks of a batch mount, and
 * those of a cleared run unmount, without a popover root each.
 */
export function DetectionPopover({ isOpen, onOpenChange, children, ...rest }: DetectionPopoverProps) {
  const { detection } = rest;
  // The popover hangs on the mark rather than a trigger, so the mark gets the focus back itself,
  // unless the popover closed because the user went elsewhere.
  const markRef = useRef<HTMLElement>(null);
  const wentElsewhere = useRef(false);
  const mark = isValidElement<{ ref?: Ref<HTMLElement> }>(children) ? cloneElement(children, { ref: markRef }) : children;
  return (
    <>
      {mark}
      {isOpen && (
        <PopoverPrimitive.Root open onOpenChange={onOpenChange}>
          <PopoverPrimitive.Anchor virtualRef={markRef as RefObject<HTMLElement>} />
          <PopoverPrimitive.Portal>
            <PopoverPrimitive.Content
              side="top"
              align="start"
              sideOffset={4}
              collisionPadding={MENU_EDGE_GAP_PX}
              className="z-50 max-h-(--radix-popover-content-available-height) w-72 overflow-y-auto rounded-md border bg-popover p-3 text-popover-foreground shadow-md"
              onInteractOutside={(event) => {
                // A press on the mark itself is handled by the mark (it toggles the popover).
                const target = event.target instanceof Element ? event.target : null;
                const pressed = target?.closest('[data-detection-id]');
                if (pressed?.getAttribute('data-detection-id') === detection.id) event.preventDefault();
                else wentElsewhere.current = true;
              }}
              onOpenAutoFocus={() => {
                wentElsewhere.current = false;
              }}
              onCloseAutoFocus={(event) => {
                event.preventDefault();
                if (!wentElsewhere.current && markRef.current?.isConnected) markRef.current.focus();
                wentElsewhere.current = false;
              }}
            >
              <PopoverBody {...rest} onOpenChange={onOpenChange} />
            </PopoverPrimitive.Content>
          </PopoverPrimitive.Portal>
        </PopoverPrimitive.Root>
      )}
    </>
  );
}
