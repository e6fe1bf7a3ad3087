// What one event of the model download stream does to the per-model progress.
import type { ModelProgress } from '../lib/modelProgress';

export type DownloadOutcome = { kind: 'progress'; progress: Record<string, ModelProgress> } | { kind: 'complete'; failed: number } | { kind: 'ignored' };

type Data = Record<string, unknown>;

const num = (value: unknown, fallback: number): number => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);
const text = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback);

/** Applies one event to the progress held so far; unknown events and events without a model name change nothing. */
export function applyDownloadEvent(progress: Record<string, ModelProgress>, event: string, raw: unknown): DownloadOutcome {
  const data: Data = typeof raw === 'object' && raw !== null ? (raw as Data) : {};
  if (event === 'complete') return { kind: 'complete', failed: num(data.failed, 0) };
  if (event !== 'model_progress' && event !== 'model_error') return { kind: 'ignored' };
  const name = text(data.model_name, '');
  if (name === '') return { kind: 'ignored' };
  if (event === 'model_progress') {
    return {
      kind: 'progress',
      progress: {
        ...progress,
        [name]: {
          downloaded_bytes: num(data.downloaded_bytes, 0),
          total_bytes: num(data.total_bytes, 0),
          status: text(data.status, 'downloading'),
          percentage: num(data.percentage, 0),
        },
      },
    };
  }
  return {
    kind: 'progress',
    progress: { ...progress, [name]: { downloaded_bytes: 0, total_bytes: progress[name]?.total_bytes ?? 0, status: 'error', percentage: 0 } },
  };
}
