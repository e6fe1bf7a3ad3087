// The pictures of the tour's before/after comparisons: one exported page of
// the sample letter per language and state, as a full page and as a card.
// They are made by scripts/tour_illustrations.sh from the backend's own export.
import deAnonymizedCard from './illustrations/de-anonymized-card.png';
import deAnonymized from './illustrations/de-anonymized.png';
import deOriginalCard from './illustrations/de-original-card.png';
import deOriginal from './illustrations/de-original.png';
import deRestoredCard from './illustrations/de-restored-card.png';
import deRestored from './illustrations/de-restored.png';
import enAnonymizedCard from './illustrations/en-anonymized-card.png';
import enAnonymized from './illustrations/en-anonymized.png';
import enOriginalCard from './illustrations/en-original-card.png';
import enOriginal from './illustrations/en-original.png';
import enRestoredCard from './illustrations/en-restored-card.png';
import enRestored from './illustrations/en-restored.png';

export type PaperState = 'original' | 'anonymized' | 'restored';
export type PaperSize = 'full' | 'card';

type IllustrationSet = Record<PaperState, Record<PaperSize, string>>;

export const TOUR_ILLUSTRATIONS: Record<'de' | 'en', IllustrationSet> = {
  de: {
    original: { full: deOriginal, card: deOriginalCard },
    anonymized: { full: deAnonymized, card: deAnonymizedCard },
    restored: { full: deRestored, card: deRestoredCard },
  },
  en: {
    original: { full: enOriginal, card: enOriginalCard },
    anonymized: { full: enAnonymized, card: enAnonymizedCard },
    restored: { full: enRestored, card: enRestoredCard },
  },
};

/** The German set for a language starting with "de", the English one for any other. */
export const illustrationsFor = (language: string | undefined): IllustrationSet =>
  (language ?? '').toLowerCase().startsWith('de') ? TOUR_ILLUSTRATIONS.de : TOUR_ILLUSTRATIONS.en;
