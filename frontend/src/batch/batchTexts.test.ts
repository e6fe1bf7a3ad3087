import { describe, expect, it } from 'vitest';
import type { BatchItem } from '../api/records';
import { i18n } from '../i18n/i18n';
import { batchStatusText, haltMessageKey } from './batchTexts';

const item = (status: BatchItem['status'], position = 0): BatchItem => ({
  id: `i${position}`,
  position,
  filename: `f${position}.txt`,
  status,
  document_id: status === 'queued' ? null : `d${position}`,
  error_code: null,
});
const items = [item('detected', 0), item('failed', 1), item('uploaded', 2)];
const text = (status: ReturnType<typeof batchStatusText>) => (status === null ? null : i18n.t(status.key, status.values));

describe('batch status line', () => {
  it.each([
    { phase: 'idle', index: null, shown: null },
    { phase: 'preflight', index: null, shown: 'Preparing the batch…' },
    { phase: 'uploading', index: null, shown: 'Reading files: 0 of 3' },
    { phase: 'uploading', index: 0, shown: 'Reading files: 0 of 3' },
    { phase: 'uploading', index: 2, shown: 'Reading files: 2 of 3' },
    { phase: 'detecting', index: 2, shown: 'Detecting: 1 of 3 documents done' },
    { phase: 'completed', index: null, shown: 'Batch finished: 1 of 3 documents detected.' },
    { phase: 'cancelled', index: null, shown: 'Batch stopped: 1 of 3 documents detected.' },
    { phase: 'halted', index: null, shown: 'Batch could not continue: 1 of 3 documents detected.' },
  ] as const)('$phase at $index: $shown', ({ phase, index, shown }) => {
    expect(text(batchStatusText(phase, items, index))).toBe(shown);
  });
});

describe('halt lines', () => {
  it.each([
    { reason: 'preflight', line: 'The batch was refused before anything was uploaded: a file is too large or there is not enough disk space.' },
    { reason: 'key_recovery', line: 'The encryption key needs recovery before new documents can be stored.' },
    { reason: 'network', line: 'The local service could not be reached; the batch paused. You can continue it later.' },
    { reason: 'unknown', line: 'The batch could not continue.' },
    { reason: null, line: 'The batch could not continue.' },
  ] as const)('$reason', ({ reason, line }) => {
    expect(i18n.t(haltMessageKey(reason))).toBe(line);
  });
});
