// A detection run: start the backend run, take its events as they stream in,
// resume a broken stream after the last event taken (with a bounded back-off)
// or start anew when the backend no longer knows the run.
import { isAbortError } from '../api/latest-operation';
import { i18n } from '../i18n/i18n';
import { useDetectionStore } from '../stores/detectionStore';
import { cancelActiveDetection, getActiveRun, setActiveRun, type ActiveRun } from './activeRun';
import { backoffDelay, NO_PROGRESS_LIMIT_MS, waitFor } from './backoff';
import { requestResume, sendStart } from './runRequests';
import { PaintPacer } from './paintPacing';
import { handleEvent, intake } from './runEvents';
import { DetectionRun, type RunOutcome } from './runState';
import { SseBuffer } from './sseParser';
import { settleFromDocument } from './storedResults';

/** Reads a stream to its end, taking its events in order; 'cancelled' when the run was aborted meanwhile. */
async function consumeStream(run: DetectionRun, response: Response): Promise<'closed' | 'cancelled'> {
  const body = response.body;
  if (!body) return 'closed';
  const reader = body.getReader();
  const decoder = new TextDecoder('utf-8');
  const buffer = new SseBuffer();
  const pacer = new PaintPacer(run.signal);
  try {
    for (;;) {
      let chunk: ReadableStreamReadResult<Uint8Array>;
      try {
        chunk = await reader.read();
      } catch (failure) {
        if (isAbortError(failure) || run.signal.aborted) return 'cancelled';
        // Any other read failure ends the stream as if it had closed.
        break;
      }
      if (chunk.done) break;
      for (const block of buffer.push(decoder.decode(chunk.value, { stream: true }))) {
        const data = intake(run, block);
        if (!data) continue;
        const settling = handleEvent(run, block.event, data);
        if (settling) await settling;
        await pacer.applied(block.event);
      }
    }
  } finally {
    reader.releaseLock();
  }
  return run.signal.aborted ? 'cancelled' : 'closed';
}

/** Starts the backend run again from nothing, keeping the back-off state. */
function startOver(run: DetectionRun): Promise<Response | RunOutcome> {
  run.forgetBackendRun();
  if (!run.isLive()) return Promise.resolve('cancelled');
  const store = useDetectionStore.getState();
  store.clearDetections();
  store._setDetecting(true);
  return sendStart(run);
}

async function follow(run: DetectionRun): Promise<RunOutcome> {
  const started = await sendStart(run);
  if (typeof started === 'string') return started;
  let stream: Response | null = started;
  for (;;) {
    let progressed = false;
    if (stream) {
      const before = run.lastSequence;
      if ((await consumeStream(run, stream)) === 'cancelled') return 'cancelled';
      progressed = run.lastSequence > before;
      stream = null;
    }
    if (run.finished) return run.outcome;
    if (!run.isLive()) return 'cancelled';
    if (progressed) {
      run.noProgressSince = null;
      run.retry = 0;
    }
    const now = Date.now();
    if (run.noProgressSince === null) run.noProgressSince = now;
    if (now - run.noProgressSince >= NO_PROGRESS_LIMIT_MS) break;

    await waitFor(backoffDelay(run.retry), run.signal);
    run.retry += 1;
    if (!run.isLive()) return 'cancelled';

    const runId = run.adoptedRunId;
    if (runId === null) {
      const restarted = await startOver(run);
      if (typeof restarted === 'string') return restarted;
      stream = restarted;
      continue;
    }
    let response: Response;
    try {
      response = await requestResume(run, runId);
    } catch (failure) {
      if (isAbortError(failure) || run.signal.aborted) return 'cancelled';
      continue;
    }
    if (response.ok && response.body) {
      stream = response;
    } else if (response.status === 404 || response.status === 410) {
      const settled = await settleFromDocument(run);
      if (settled) return settled;
      const restarted = await startOver(run);
      if (typeof restarted === 'string') return restarted;
      stream = restarted;
    }
  }
  if (run.isLive() && !run.finished) {
    useDetectionStore.getState()._setError(i18n.t('detection.networkError'));
    return 'network';
  }
  return run.finished ? run.outcome : 'cancelled';
}

/**
 * Runs detection for a document and resolves to how the run ended. Any run
 * active before is cancelled first. Never rejects.
 */
export async function startDetection(documentId: string): Promise<RunOutcome> {
  cancelActiveDetection();
  const controller = new AbortController();
  const active: ActiveRun = { controller, documentId, runId: null };
  setActiveRun(active);
  const run = new DetectionRun(documentId, controller);
  const store = useDetectionStore.getState();
  store.clearDetections();
  store._setDetecting(true);
  try {
    return await follow(run);
  } catch (failure) {
    if (isAbortError(failure) || controller.signal.aborted) return 'cancelled';
    if (run.isActive()) useDetectionStore.getState()._setError(i18n.t('detection.networkError'));
    return 'network';
  } finally {
    if (getActiveRun() === active) setActiveRun(null);
  }
}
