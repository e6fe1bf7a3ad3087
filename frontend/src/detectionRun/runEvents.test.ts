import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useDocumentStore } from '../stores/documentStore';
import { useDetectionStore } from '../stores/detectionStore';
import { getActiveRun, setActiveRun } from './activeRun';
import { handleEvent, intake } from './runEvents';
import { DetectionRun } from './runState';

const DOC = 'doc-1';

function liveRun(): DetectionRun {
  const controller = new AbortController();
  setActiveRun({ controller, documentId: DOC, runId: null });
  return new DetectionRun(DOC, controller);
}

const block = (data: unknown, event = 'stage_start') => ({
  event,
  data: typeof data === 'string' ? data : JSON.stringify(data),
});
const ev = (sequence: unknown, fields: Record<string, unknown> = {}) =>
  block({ document_id: DOC, run_id: 'r1', sequence, ...fields });

beforeEach(() => {
  useDocumentStore.setState({ id: DOC });
  useDetectionStore.getState().clearDetections();
});
afterEach(() => {
  setActiveRun(null);
  useDocumentStore.setState({ id: null });
});

describe('event intake', () => {
  it.each([
    { name: 'repeated and old sequences', blocks: [1, 2, 2, 1, 3].map((n) => ev(n)), taken: [1, 2, 3], runId: 'r1' },
    { name: 'a sequence of 0', blocks: [ev(0), ev(1)], taken: [1], runId: 'r1' },
    { name: 'a fractional sequence, whose run id is still adopted', blocks: [ev(1.5)], taken: [], runId: 'r1' },
    { name: 'a sequence beyond the safe integers', blocks: [ev(2 ** 53), ev(1)], taken: [1], runId: 'r1' },
    { name: 'a sequence given as text', blocks: [ev('2'), ev(1)], taken: [1], runId: 'r1' },
    { name: 'another document', blocks: [block({ document_id: 'doc-2', run_id: 'r9', sequence: 1 }), ev(2)], taken: [2], runId: 'r1' },
    {
      name: 'a second run after the first was adopted',
      blocks: [ev(1), block({ document_id: DOC, run_id: 'r2', sequence: 5 }), ev(2)],
      taken: [1, 2],
      runId: 'r1',
    },
    { name: 'a run id that is not text', blocks: [block({ document_id: DOC, run_id: 7, sequence: 1 })], taken: [], runId: null },
    { name: 'data that is not JSON', blocks: [block('{"document_id":'), block('[1]'), ev(1)], taken: [1], runId: 'r1' },
  ])('skips $name', ({ blocks, taken, runId }) => {
    const run = liveRun();
    const seen = blocks.map((b) => intake(run, b)).filter((data) => data !== null).map((data) => data.sequence);
    expect(seen).toEqual(taken);
    expect(run.adoptedRunId).toBe(runId);
    expect(getActiveRun()?.runId).toBe(runId);
  });

  it('takes nothing once the document is no longer open', () => {
    const run = liveRun();
    useDocumentStore.setState({ id: 'doc-2' });
    expect(intake(run, ev(1))).toBeNull();
    expect(run.adoptedRunId).toBeNull();
  });

  it('takes nothing once the run was replaced', () => {
    const run = liveRun();
    setActiveRun({ controller: new AbortController(), documentId: DOC, runId: null });
    expect(intake(run, ev(1))).toBeNull();
  });

  it('counts the sequence of an unknown event name', async () => {
    const run = liveRun();
    const data = intake(run, ev(4, {}));
    await handleEvent(run, 'future_event', data!);
    expect(run.lastSequence).toBe(4);
    expect(intake(run, ev(3))).toBeNull();
  });
});

describe('handling a taken event', () => {
  const state = () => useDetectionStore.getState();

  it.each([
    { name: 'queue_wait without a key', event: 'queue_wait', fields: {}, stage: 'queue', text: 'Preparing the local detection engine…' },
    { name: 'stage_start with a key', event: 'stage_start', fields: { stage: 'patterns', message_key: 'patterns_start' }, stage: 'patterns', text: 'Scanning for structured data…' },
    { name: 'stage_start with an unknown key', event: 'stage_start', fields: { stage: 'ner', message_key: 'nope', message: 'Own words' }, stage: 'ner', text: 'Own words' },
    { name: 'stage_start without stage or key', event: 'stage_start', fields: { message: 'Plain' }, stage: 'patterns', text: 'Plain' },
    { name: 'stage_complete with a count', event: 'stage_complete', fields: { message_key: 'patterns_complete', detections_found: 4 }, stage: 'patterns', text: 'Precision scan complete: 4 found.' },
    { name: 'stage_progress with done and total', event: 'stage_progress', fields: { stage: 'slm', message_key: 'slm_progress', done: 2, total: 9 }, stage: 'slm', text: 'Reviewing candidates in context… 2 of 9' },
    { name: 'stage_progress without a key', event: 'stage_progress', fields: { stage: 'slm', message: 'x' }, stage: 'idle', text: '' },
    { name: 'stage_progress whose text is empty', event: 'stage_progress', fields: { stage: 'slm', message_key: 'nope' }, stage: 'idle', text: '' },
    { name: 'error with its message', event: 'error', fields: { message: 'Engine broke' }, stage: 'error', text: 'Engine broke' },
    { name: 'error without a message', event: 'error', fields: { message: null }, stage: 'error', text: 'Detection failed' },
  ])('$name', async ({ event, fields, stage, text }) => {
    const run = liveRun();
    await handleEvent(run, event, { document_id: DOC, run_id: 'r1', sequence: 1, ...fields });
    expect(state().stage).toBe(stage);
    expect(state().stageMessage).toBe(text);
    expect(run.finished).toBe(event === 'error');
  });

  it.each([
    { fields: { reason: 'slm_unavailable', message: '' }, warnings: [{ reason: 'slm_unavailable', message: '' }] },
    { fields: { message: 'model x missing' }, warnings: [{ reason: 'unavailable', message: 'model x missing' }] },
    { fields: {}, warnings: [] },
  ])('stage_warning $fields adds $warnings', async ({ fields, warnings }) => {
    const run = liveRun();
    await handleEvent(run, 'stage_warning', { document_id: DOC, run_id: 'r1', sequence: 1, ...fields });
    expect(state().warnings).toEqual(warnings);
  });

  it('adds batched detections as pending local detections', async () => {
    const run = liveRun();
    const streamed = { start: 0, end: 4, text: 'Anna', pii_type: 'PERSON', confidence: 0.9, source: 'patterns' };
    await handleEvent(run, 'detections_batch', { detections: [streamed, { ...streamed, start: 10, end: 14 }] });
    expect(state().detections).toHaveLength(2);
    expect(state().detections.every((d) => d.id.startsWith('local-') && d.status === 'pending')).toBe(true);
  });
});
