/** Green from 0.9, amber from 0.6, red below; with their dark variants. */
export function confidenceColorClass(confidence: number): string {
  if (confidence >= 0.9) return 'text-green-600 dark:text-green-400';
  if (confidence >= 0.6) return 'text-amber-600 dark:text-amber-400';
  return 'text-red-600 dark:text-red-400';
}

export const confidencePercent = (confidence: number) => `${Math.round(confidence * 100)}%`;
