import { MESSAGE_TEXT } from '../../lib/messageColours';

/** Green from 0.9, amber from 0.6, red below; readable in both themes. */
export function confidenceColorClass(confidence: number): string {
  if (confidence >= 0.9) return MESSAGE_TEXT.success;
  if (confidence >= 0.6) return MESSAGE_TEXT.warning;
  return MESSAGE_TEXT.error;
}

export const confidencePercent = (confidence: number) => `${Math.round(confidence * 100)}%`;
