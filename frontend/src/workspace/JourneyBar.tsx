import { Check } from 'lucide-react';
import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { cn } from '../lib/cn';
import { useDetectionStore } from '../stores/detectionStore';
import { useDocumentStore } from '../stores/documentStore';
import { JOURNEY_STEP_KEYS, journeyStepStates, type JourneyStepState } from './journeySteps';

const CIRCLE: Record<JourneyStepState, string> = {
  done: 'bg-primary text-primary-foreground',
  current: 'border-2 border-primary text-primary',
  upcoming: 'bg-muted text-muted-foreground',
};

/** The progress line above an open document: add, detect, review, anonymize, copy. */
export function JourneyBar({ hasCopied }: { hasCopied: boolean }) {
  const { t } = useTranslation();
  const loaded = useDocumentStore((state) => state.status === 'loaded');
  const detected = useDetectionStore((state) => state.stage === 'complete');
  const reviewed = useDetectionStore((state) => state.detections.some((d) => d.status === 'confirmed' || d.status === 'rejected'));
  const anonymized = useAnonymizationStore((state) => state.anonymizedText !== null);
  const states = journeyStepStates([loaded, detected, reviewed, anonymized, hasCopied]);

  return (
    <ol className="flex items-center gap-2 border-b px-6 py-2 text-xs">
      {JOURNEY_STEP_KEYS.map((key, index) => {
        const state = states[index];
        return (
          <Fragment key={key}>
            {index > 0 && (
              <li aria-hidden="true" className={cn('h-px w-6 flex-none', state === 'upcoming' ? 'bg-border' : 'bg-primary')} />
            )}
            <li className="flex items-center gap-1.5" data-state={state} aria-current={state === 'current' ? 'step' : undefined}>
              <span className={cn('flex size-5 items-center justify-center rounded-full text-[10px] font-semibold', CIRCLE[state])}>
                {state === 'done' ? <Check aria-hidden="true" className="size-3" /> : index + 1}
              </span>
              <span className={state === 'upcoming' ? 'text-muted-foreground' : 'text-foreground'}>{t(key)}</span>
            </li>
          </Fragment>
        );
      })}
    </ol>
  );
}
