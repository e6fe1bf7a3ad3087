// The card of one tour step: chapter and progress, title and body, the
// step's illustration, and the buttons that drive the tour.
import { ChevronRight } from 'lucide-react';
import { forwardRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { nextChapterIndex, previousStepIndex, TOUR_STEPS, tourProgress } from '../tour/tourSteps';
import { PaperIllustration } from './PaperIllustration';

export interface TourCardProps {
  index: number;
  busy: boolean;
  style: React.CSSProperties;
  reducedMotion: boolean;
  onPrimary: () => void;
  onBack: () => void;
  onSkipChapter: () => void;
  onSkip: () => void;
}

/** The primary button's text key: the step's action, else Finish on the last step, else Next. */
export function primaryLabelKey(index: number): string {
  const step = TOUR_STEPS[index];
  if (step.action) return `tour.actions.${step.action}`;
  return index === TOUR_STEPS.length - 1 ? 'tour.ui.done' : 'tour.ui.next';
}

export const TourCard = forwardRef<HTMLDivElement, TourCardProps>(function TourCard(
  { index, busy, style, reducedMotion, onPrimary, onBack, onSkipChapter, onSkip },
  ref,
) {
  const { t } = useTranslation();
  const step = TOUR_STEPS[index];
  const progress = tourProgress(index);
  const showSkipChapter = progress.stepsInChapter > 1 && nextChapterIndex(index) !== null;
  const showBack = previousStepIndex(index) !== null;
  const titleId = `tour-title-${step.id}`;
  const bodyId = `tour-body-${step.id}`;
  return (
    <div
      ref={ref}
      role="dialog"
      aria-modal="true"
      aria-labelledby={titleId}
      aria-describedby={bodyId}
      tabIndex={-1}
      data-tour-card=""
      style={style}
      className={
        'absolute flex flex-col gap-3 rounded-lg border bg-popover p-4 text-popover-foreground shadow-xl outline-none' +
        (reducedMotion ? '' : ' animate-[tour-card-in_0.2s_ease-out] transition-[top,left] duration-200')
      }
    >
      <div className="flex items-center justify-between text-xs">
        <span className="font-semibold uppercase tracking-wide text-primary">{t(`tour.chapters.${step.chapter}`)}</span>
        <span aria-live="polite" className="text-muted-foreground">
          {t('tour.ui.progress', { step: progress.overall, total: progress.overallTotal })}
        </span>
      </div>
      <div className="h-1 overflow-hidden rounded bg-muted">
        <div
          className={'h-full bg-primary' + (reducedMotion ? '' : ' transition-[width] duration-[240ms] ease-in-out')}
          style={{ width: `${(progress.overall / progress.overallTotal) * 100}%` }}
        />
      </div>
      <h2 id={titleId} className="text-base font-semibold">
        {t(`tour.steps.${step.id}.title`)}
      </h2>
      <p id={bodyId} className="text-sm text-muted-foreground">
        {t(`tour.steps.${step.id}.body`)}
      </p>
      {step.illustration && <PaperIllustration key={step.id} direction={step.illustration} />}
      {/* The buttons wrap inside the card: the step's own buttons go under
          "Skip tour" as a group, and onto a further row where even that is too
          narrow for them, so none reaches past the card's edge. */}
      <div className="flex flex-wrap items-center gap-2 pt-1">
        <Button variant="ghost" size="sm" onClick={onSkip}>
          {t('tour.ui.skip')}
        </Button>
        <div className="ml-auto flex flex-wrap items-center justify-end gap-2">
          {showSkipChapter && (
            <Button variant="ghost" size="sm" disabled={busy} onClick={onSkipChapter}>
              {t('tour.ui.skipChapter')}
              <ChevronRight className="size-3.5" aria-hidden />
            </Button>
          )}
          {showBack && (
            <Button variant="outline" size="sm" disabled={busy} onClick={onBack}>
              {t('tour.ui.back')}
            </Button>
          )}
          <Button size="sm" disabled={busy} onClick={onPrimary} data-tour-primary="">
            {busy ? (
              <>
                <Spinner className="size-3.5 text-primary-foreground" />
                {t('tour.ui.working')}
              </>
            ) : (
              t(primaryLabelKey(index))
            )}
          </Button>
        </div>
      </div>
    </div>
  );
});
