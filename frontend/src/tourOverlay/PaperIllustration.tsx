// The before/after comparison of one exported page on a tour card, with a
// button that shows it larger in a lightbox.
import { Maximize2, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import type { IllustrationDirection } from '../tour/tourSteps';
import { BeforeAfterSlider } from './BeforeAfterSlider';
import { illustrationsFor, type PaperSize, type PaperState } from './illustrations';

export const EXPORT_FORMAT_CHIPS = ['.pdf', '.docx', '.xlsx', '.eml', '.txt'] as const;
export const LIGHTBOX_TRAP = 'lightbox';

const STATES: Record<IllustrationDirection, [PaperState, PaperState]> = {
  anonymize: ['original', 'anonymized'],
  restore: ['anonymized', 'restored'],
};

function PaperSlider({ direction, size, maxHeight }: { direction: IllustrationDirection; size: PaperSize; maxHeight: string }) {
  const { t, i18n } = useTranslation();
  const pictures = illustrationsFor(i18n.resolvedLanguage ?? i18n.language);
  const [before, after] = STATES[direction];
  return (
    <BeforeAfterSlider
      before={{ src: pictures[before][size], label: t(`tour.paper.${before}`) }}
      after={{ src: pictures[after][size], label: t(`tour.paper.${after}`) }}
      handleLabel={t('tour.paper.handle')}
      maxHeight={maxHeight}
      autoSweep={size === 'card'}
    />
  );
}

function Lightbox({ direction, onClose }: { direction: IllustrationDirection; onClose: () => void }) {
  const { t } = useTranslation();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      event.stopImmediatePropagation();
      onClose();
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [onClose]);

  return createPortal(
    <div
      className="fixed inset-0 z-[140] flex items-center justify-center bg-background/85 backdrop-blur"
      onClick={onClose}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={t('tour.paper.expand')}
        data-tour-trap={LIGHTBOX_TRAP}
        className="relative"
        onClick={(event) => event.stopPropagation()}
      >
        <PaperSlider direction={direction} size="full" maxHeight="86vh" />
        <button
          type="button"
          aria-label={t('common.close')}
          onClick={onClose}
          className="absolute -right-3 -top-3 flex size-8 items-center justify-center rounded-full border bg-background shadow"
        >
          <X className="size-4" aria-hidden />
        </button>
      </div>
    </div>,
    document.body,
  );
}

export function PaperIllustration({ direction }: { direction: IllustrationDirection }) {
  const { t } = useTranslation();
  const [enlarged, setEnlarged] = useState(false);
  return (
    <div className="flex gap-3 rounded-md border bg-muted/50 p-3">
      <PaperSlider direction={direction} size="card" maxHeight="min(44vh, 421px)" />
      <div className="flex min-w-0 flex-1 flex-col gap-2 text-xs">
        <p>{t(`tour.paper.caption.${direction}`)}</p>
        <p className="text-[11px] text-muted-foreground">{t('tour.paper.realNote')}</p>
        {direction === 'anonymize' && (
          <div className="flex flex-wrap gap-1">
            {EXPORT_FORMAT_CHIPS.map((chip) => (
              <span key={chip} className="rounded border bg-background px-1 font-mono text-[10px]">
                {chip}
              </span>
            ))}
          </div>
        )}
        <button type="button" onClick={() => setEnlarged(true)} className="mt-auto inline-flex items-center gap-1 self-start text-primary underline-offset-2 hover:underline">
          <Maximize2 className="size-3" aria-hidden />
          {t('tour.paper.expand')}
        </button>
      </div>
      {enlarged && <Lightbox direction={direction} onClose={() => setEnlarged(false)} />}
    </div>
  );
}
