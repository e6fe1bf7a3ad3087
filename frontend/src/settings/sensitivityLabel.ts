// The level name of a confidence threshold, as the settings and the review show it.
import type { TFunction } from 'i18next';

/** Strict from 0.7, balanced from 0.4, aggressive below. */
export function sensitivityLabel(threshold: number, t: TFunction): string {
  if (threshold >= 0.7) return t('review.sensitivityStrict');
  if (threshold >= 0.4) return t('review.sensitivityBalanced');
  return t('review.sensitivityAggressive');
}

/** The text beside the sensitivity slider, such as "Balanced (50%)". */
export function sensitivityText(threshold: number, t: TFunction): string {
  return `${sensitivityLabel(threshold, t)} (${Math.round(threshold * 100)}%)`;
}
