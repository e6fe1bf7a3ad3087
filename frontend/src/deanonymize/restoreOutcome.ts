// What a successful restore shows: the input, the restored text and what
// could not be restored.
import { readByteSpans, type ByteSpan } from './recognisedPlaceholders';
import type { DeanonymizeFileResult, DeanonymizeResult, RestoredFile, RestoreWarning } from '../api/records';

export interface RestoreOutcome {
  inputText: string;
  restoredText: string;
  replacementsMade: number;
  unmatchedPlaceholders: string[];
  exactRestore: boolean;
  /** The placeholders of the input the restore recognised; null when the answer does not say. */
  recognisedSpans: ByteSpan[] | null;
  fileDownload: RestoredFile | null;
  warnings: RestoreWarning[];
}

export const textOutcome = (inputText: string, answer: DeanonymizeResult): RestoreOutcome => ({
  inputText,
  restoredText: answer.restored_text,
  replacementsMade: answer.replacements_made,
  unmatchedPlaceholders: answer.unmatched_placeholders ?? [],
  exactRestore: answer.exact_restore === true,
  recognisedSpans: readByteSpans(answer.placeholder_spans),
  fileDownload: null,
  warnings: [],
});

export const fileOutcome = (answer: DeanonymizeFileResult): RestoreOutcome => ({
  ...textOutcome(answer.input_text, answer),
  fileDownload: answer.download ?? null,
  warnings: answer.warnings ?? [],
});
