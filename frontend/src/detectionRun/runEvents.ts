// The events of a detection stream: which are taken (one run, rising
// sequence numbers) and what each taken event changes in the detection store.
import { i18n } from '../i18n/i18n';
import { useDetectionStore } from '../stores/detectionStore';
import type { StreamedDetection } from '../stores/streamedDetections';
import type { DetectionRun } from './runState';
import type { SseBlock } from './sseParser';
import { loadStoredResult } from './storedResults';

type EventData = Record<string, unknown>;

const isRecord = (value: unknown): value is EventData =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

const textOr = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback);
const numberOr = (value: unknown, fallback: number): number => (typeof value === 'number' ? value : fallback);
const keyOf = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/** The text of a stage key, or the event's own message when the key has none. */
export function stageText(key: string, message: string, values: Record<string, unknown> = {}): string {
  const fullKey = `detection.stages.${key}`;
  return i18n.exists(fullKey, values) ? i18n.t(fullKey, values) : message;
}

/**
 * The event's data when the run takes it, else null. The first event that
 * names a run gives the run its backend id, even when it is then skipped
 * for its sequence.
 */
export function intake(run: DetectionRun, block: SseBlock): EventData | null {
  let data: unknown;
  try {
    data = JSON.parse(block.data);
  } catch {
    return null;
  }
  if (!isRecord(data) || !run.isLive() || data.document_id !== run.documentId) return null;
  const { run_id: runId, sequence } = data;
  if (typeof runId !== 'string' || typeof sequence !== 'number') return null;
  if (run.adoptedRunId === null) run.adopt(runId);
  if (runId !== run.adoptedRunId || !Number.isSafeInteger(sequence) || sequence <= run.lastSequence) return null;
  run.lastSequence = sequence;
  return data;
}

/**
 * Applies one taken event to the detection store, at once; only `complete`
 * goes on to read the stored result, and answers that work to wait for. The
 * events of one read thus reach the page in one render.
 */
export function handleEvent(run: DetectionRun, name: string, data: EventData): Promise<void> | undefined {
  const store = useDetectionStore.getState();
  const message = textOr(data.message, '');
  const key = keyOf(data.message_key);
  const stage = textOr(data.stage, 'patterns');
  switch (name) {
    case 'queue_wait':
      store._setStage('queue', stageText(key ?? 'queue_wait', message));
      return;
    case 'stage_start':
      store._setStage(stage, key ? stageText(key, message) : message);
      return;
    case 'detections_batch': {
      const detections = Array.isArray(data.detections) ? data.detections.filter(isRecord) : [];
      store._addDetections(stage, detections as unknown as StreamedDetection[]);
      return;
    }
    case 'stage_complete': {
      const count = numberOr(data.detections_found, 0);
      store._setStage(stage, key ? stageText(key, message, { count }) : message);
      return;
    }
    case 'stage_progress': {
      if (typeof data.stage !== 'string' || data.stage === '' || !key) return;
      const text = stageText(key, message, { done: numberOr(data.done, 0), total: numberOr(data.total, 0) });
      if (text !== '') store._setStage(data.stage, text);
      return;
    }
    case 'stage_warning': {
      const reason = textOr(data.reason, 'unavailable');
      if (message === '' && reason === 'unavailable') return;
      store._addWarning({ reason, message });
      return;
    }
    case 'complete':
      if (!run.isLive()) return;
      run.finish('complete');
      store._setComplete(numberOr(data.total_detections, 0), numberOr(data.duration_ms, 0));
      return loadStoredResult(run);
    case 'error':
      if (!run.isLive()) return;
      run.finish('error');
      store._setError(textOr(data.message, 'Detection failed'));
      return;
    default:
      // Events of later backends are taken (their sequence counts) but change nothing here.
      return;
  }
}
