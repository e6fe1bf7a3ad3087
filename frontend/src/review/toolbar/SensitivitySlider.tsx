import { SlidersHorizontal } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Tooltip } from '../../components/ui/tooltip';
import { NARROW_ONLY, WIDE_BLOCK, WIDE_ONLY } from './toolbarWidth';

/** The level name of a threshold: strict from 0.7, balanced from 0.4, aggressive below. */
export function sensitivityLevelKey(value: number): string {
  if (value >= 0.7) return 'review.sensitivityStrict';
  if (value >= 0.4) return 'review.sensitivityBalanced';
  return 'review.sensitivityAggressive';
}

export interface SensitivitySliderProps {
  value: number;
  onChange: (value: number) => void;
}

/** The review's confidence threshold, from 0 to 1 in steps of 0.05. */
export function SensitivitySlider({ value, onChange }: SensitivitySliderProps) {
  const { t } = useTranslation();
  return (
    <Tooltip
      content={
        <div className="max-w-60">
          <p className="font-semibold">{t('review.sensitivity')}</p>
          <p>{t('review.sensitivityHint')}</p>
        </div>
      }
    >
      <div className="flex shrink-0 items-center gap-2 text-xs" data-tour="toolbar-sensitivity">
        <SlidersHorizontal aria-hidden="true" className={`size-4 shrink-0 text-muted-foreground ${WIDE_BLOCK}`} />
        <input
          type="range"
          min={0}
          max={1}
          step={0.05}
          value={value}
          aria-label={t('review.confidenceThreshold')}
          className="w-16 accent-primary @3xl:w-28 group-data-[fit~=tight]/toolbar:w-14"
          onChange={(event) => onChange(Number(event.currentTarget.value))}
        />
        <span className="whitespace-nowrap text-muted-foreground">
          <span className={WIDE_ONLY}>
            {t(sensitivityLevelKey(value))} ({Math.round(value * 100)}%)
          </span>
          <span aria-hidden="true" className={NARROW_ONLY}>
            {Math.round(value * 100)}%
          </span>
        </span>
      </div>
    </Tooltip>
  );
}
