// The texts of the batch panel: the status line with its counter, the halt
// reason and the reason a file was skipped.
import type { Batch, BatchItem } from '../api/records';
import { awaitsDetection, type BatchPhase, type HaltReason } from '../stores/batchStore';

export interface StatusText {
  key: string;
  values: { done?: number; total: number };
}

const detectedCount = (items: readonly BatchItem[]) => items.filter((item) => item.status === 'detected').length;

/** The status line of a shown batch; null in phase idle, where the panel shows no strip. */
export function batchStatusText(phase: BatchPhase, items: readonly BatchItem[], currentIndex: number | null): StatusText | null {
  const total = items.length;
  switch (phase) {
    case 'idle':
      return null;
    case 'preflight':
      return { key: 'batch.preparing', values: { total } };
    case 'uploading':
      return { key: 'batch.uploading', values: { done: currentIndex ?? 0, total } };
    case 'detecting':
      return { key: 'batch.detecting', values: { done: detectedCount(items), total } };
    case 'completed':
      return { key: 'batch.completed', values: { done: detectedCount(items), total } };
    case 'cancelled':
      return { key: 'batch.cancelledSummary', values: { done: detectedCount(items), total } };
    case 'halted':
      return { key: 'batch.haltedSummary', values: { done: detectedCount(items), total } };
  }
}

/** The line that says why a batch halted. */
export function haltMessageKey(reason: HaltReason | null): string {
  switch (reason) {
    case 'preflight':
      return 'batch.haltPreflight';
    case 'key_recovery':
      return 'batch.haltKeyRecovery';
    case 'network':
      return 'batch.haltNetwork';
    default:
      return 'batch.haltUnknown';
  }
}

/** The key of a skipped file's reason; a code without a text of its own shows the code itself. */
export const itemErrorKey = (code: string | null): string => `batch.errors.${code ?? 'UNKNOWN'}`;

/** How many documents of an unfinished batch still wait for detection. */
export const waitingCount = (batch: Batch): number => batch.items.filter(awaitsDetection).length;
