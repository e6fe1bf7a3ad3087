import { describe, expect, it } from 'vitest';
import { applyDownloadEvent } from './downloadEvents';

const before = { m: { downloaded_bytes: 2500, total_bytes: 5000, status: 'downloading', percentage: 50 } };

describe('a download event applied to the progress', () => {
  it.each([
    [
      'progress with every field',
      'model_progress',
      { model_name: 'n', downloaded_bytes: 10, total_bytes: 20, status: 'downloading', percentage: 50 },
      { kind: 'progress', progress: { ...before, n: { downloaded_bytes: 10, total_bytes: 20, status: 'downloading', percentage: 50 } } },
    ],
    [
      'progress with the defaults',
      'model_progress',
      { model_name: 'n' },
      { kind: 'progress', progress: { ...before, n: { downloaded_bytes: 0, total_bytes: 0, status: 'downloading', percentage: 0 } } },
    ],
    [
      'an error keeps the total it had',
      'model_error',
      { model_name: 'm', message: 'x' },
      { kind: 'progress', progress: { m: { downloaded_bytes: 0, total_bytes: 5000, status: 'error', percentage: 0 } } },
    ],
    [
      'an error of an unseen model has no total',
      'model_error',
      { model_name: 'new' },
      { kind: 'progress', progress: { ...before, new: { downloaded_bytes: 0, total_bytes: 0, status: 'error', percentage: 0 } } },
    ],
    ['complete with failures', 'complete', { failed: 1 }, { kind: 'complete', failed: 1 }],
    ['complete without a count', 'complete', {}, { kind: 'complete', failed: 0 }],
    ['another event name', 'message', { model_name: 'm' }, { kind: 'ignored' }],
  ])('%s', (_name, event, data, expected) => {
    expect(applyDownloadEvent(before, event, data)).toEqual(expected);
  });
});
