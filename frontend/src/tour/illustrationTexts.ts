// The three states of the sample letter that the tour's illustrations show:
// as loaded, anonymized, and restored from the anonymized text with the
// demo's mapping. scripts/tour_illustrations.sh exports each as a PDF page.
import type { TourDemo } from './demoWorld';

export type IllustrationTexts = Record<'original' | 'anonymized' | 'restored', string>;

/** Puts each placeholder's original value back, longest placeholder first so [X_10] is not read as [X_1]. */
export function restoreDemoText(anonymized: string, demo: Pick<TourDemo, 'mapping'>): string {
  const entries = [...demo.mapping].sort((a, b) => b.placeholder.length - a.placeholder.length);
  return entries.reduce((text, entry) => text.split(entry.placeholder).join(entry.original_text), anonymized);
}

export const illustrationTexts = (demo: TourDemo): IllustrationTexts => ({
  original: demo.text,
  anonymized: demo.anonymizedText,
  restored: restoreDemoText(demo.anonymizedText, demo),
});
