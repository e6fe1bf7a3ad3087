import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../../api/backendApi';
import { ApiError } from '../../api/apiError';
import type { Detection } from '../../api/records';
import { useDetectionStore } from '../../stores/detectionStore';
import { detection } from '../../test-support/detections';
import { addManualDetection, planBulkAction, reclassifyDetection, resetAllAfterConfirmation, runBulkAction, setDetectionStatus } from './reviewActions';

const held = [
  detection({ id: 'p-high', start: 0, end: 1, confidence: 0.95 }),
  detection({ id: 'p-mid', start: 2, end: 3, confidence: 0.65 }),
  detection({ id: 'p-low', start: 4, end: 5, confidence: 0.3, pii_type: 'EMAIL' }),
  detection({ id: 'c', start: 6, end: 7, status: 'confirmed' }),
  detection({ id: 'r', start: 8, end: 9, status: 'rejected', confidence: 0.99 }),
];

beforeEach(() => {
  useDetectionStore.setState({ detections: held, confidenceThreshold: 0.6, isDetecting: false, pendingSelection: null });
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => callback(0));
});

const statuses = () => Object.fromEntries(useDetectionStore.getState().detections.map((item) => [item.id, item.status]));

describe('planBulkAction', () => {
  it.each([
    { action: 'confirmAll' as const, body: { action: 'confirm_all' }, ids: ['p-high', 'p-mid', 'p-low'], status: 'confirmed' },
    { action: 'confirmHighConfidence' as const, body: { action: 'confirm_high_confidence', confidence_threshold: 0.7 }, ids: ['p-high'], status: 'confirmed' },
    { action: 'confirmAboveThreshold' as const, body: { action: 'confirm_high_confidence', confidence_threshold: 0.6 }, ids: ['p-high', 'p-mid'], status: 'confirmed' },
    { action: 'resetAll' as const, body: { action: 'reset_all' }, ids: ['c', 'r'], status: 'pending' },
  ])('$action', ({ action, body, ids, status }) => {
    expect(planBulkAction(action, held, 0.6)).toMatchObject({ body, ids, status });
  });
});

describe('single review actions', () => {
  it('never sends a request for a streamed detection', async () => {
    const update = vi.spyOn(api.detection, 'update');
    const streamed = detection({ id: 'local-3', start: 0, end: 1 });
    await setDetectionStatus('doc', streamed, 'confirmed');
    await reclassifyDetection('doc', streamed, 'EMAIL');
    expect(update).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'confirm succeeds', status: 'confirmed' as const, fails: false, after: 'confirmed', toast: ['success', 'Detection confirmed'] },
    { name: 'confirm fails', status: 'confirmed' as const, fails: true, after: 'pending', toast: ['error', 'Failed to confirm detection'] },
    { name: 'reject succeeds', status: 'rejected' as const, fails: false, after: 'rejected', toast: ['success', 'Detection rejected'] },
  ])('$name', async ({ status, fails, after, toast: [kind, text] }) => {
    const update = vi.spyOn(api.detection, 'update');
    if (fails) update.mockRejectedValue(new ApiError(500, 'boom'));
    else update.mockImplementation(async (_doc, id) => ({ ...held.find((item) => item.id === id)!, status }));
    const shown = vi.spyOn(toast, kind as 'success' | 'error');
    await setDetectionStatus('doc', held[1], status);
    expect(update).toHaveBeenCalledWith('doc', 'p-mid', { status });
    expect(statuses()['p-mid']).toBe(after);
    expect(shown).toHaveBeenCalledWith(text);
  });

  it.each([
    { label: undefined, body: { pii_type: 'EMAIL' } },
    { label: 'KUNDE', body: { pii_type: 'OTHER', custom_label: 'KUNDE' } },
  ])('reclassify with label $label sends $body and takes the answer', async ({ label, body }) => {
    const answer: Detection = { ...held[0], pii_type: body.pii_type, status: 'confirmed', metadata_json: label ? '{"custom_label":"KUNDE"}' : null };
    const update = vi.spyOn(api.detection, 'update').mockResolvedValue(answer);
    await reclassifyDetection('doc', held[0], body.pii_type, label);
    expect(update).toHaveBeenCalledWith('doc', 'p-high', body);
    expect(useDetectionStore.getState().detections[0]).toMatchObject({ pii_type: answer.pii_type, status: 'confirmed', metadata_json: answer.metadata_json });
  });

  it.each([
    { fails: false, added: 1, selectionKept: false },
    { fails: true, added: 0, selectionKept: true },
  ])('manual add (fails: $fails)', async ({ fails, added, selectionKept }) => {
    const selection = { start: 10, end: 14, text: 'Anna', anchorX: 1, anchorY: 2 };
    useDetectionStore.setState({ pendingSelection: selection });
    const create = vi.spyOn(api.detection, 'create');
    if (fails) create.mockRejectedValue(new ApiError(500, 'boom'));
    else create.mockResolvedValue(detection({ id: 'm1', start: 10, end: 14, source: 'manual' }));
    await addManualDetection('doc', 10, 14, 'Anna', 'OTHER', 'KUNDE');
    expect(create).toHaveBeenCalledWith('doc', { start: 10, end: 14, text: 'Anna', pii_type: 'OTHER', custom_label: 'KUNDE' });
    expect(useDetectionStore.getState().detections).toHaveLength(held.length + added);
    expect(useDetectionStore.getState().pendingSelection).toEqual(selectionKept ? selection : null);
  });
});

describe('runBulkAction', () => {
  it('changes the store only after the answer and reports the answered count', async () => {
    let answer: (value: { updated_count: number }) => void = () => undefined;
    vi.spyOn(api.detection, 'bulkUpdate').mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const success = vi.spyOn(toast, 'success');
    const running = runBulkAction('doc', 'confirmAll');
    expect(statuses()['p-low']).toBe('pending');
    answer({ updated_count: 3 });
    await running;
    expect(statuses()).toEqual({ 'p-high': 'confirmed', 'p-mid': 'confirmed', 'p-low': 'confirmed', c: 'confirmed', r: 'rejected' });
    expect(success).toHaveBeenCalledWith('3 detections confirmed');
  });

  it('leaves the store as it was when the request fails', async () => {
    vi.spyOn(api.detection, 'bulkUpdate').mockRejectedValue(new ApiError(500, 'boom'));
    const error = vi.spyOn(toast, 'error');
    await runBulkAction('doc', 'resetAll');
    expect(statuses()).toMatchObject({ c: 'confirmed', r: 'rejected' });
    expect(error).toHaveBeenCalledWith('Failed to reset detections');
  });
});

describe('Reset to Pending', () => {
  it.each([
    { answer: true, sent: [['doc', { action: 'reset_all' }]], after: { c: 'pending', r: 'pending' }, toasts: [['2 detections reset to pending']] },
    { answer: false, sent: [], after: { c: 'confirmed', r: 'rejected' }, toasts: [] },
  ])('asks first; agreed $answer', async ({ answer, sent, after, toasts }) => {
    const asked = vi.spyOn(window, 'confirm').mockReturnValue(answer);
    const bulkUpdate = vi.spyOn(api.detection, 'bulkUpdate').mockResolvedValue({ updated_count: 2 });
    const success = vi.spyOn(toast, 'success');
    await resetAllAfterConfirmation('doc');
    expect(asked).toHaveBeenCalledWith(expect.stringMatching(/^Reset every review decision/));
    expect(bulkUpdate.mock.calls).toEqual(sent);
    expect(statuses()).toMatchObject(after);
    expect(success.mock.calls).toEqual(toasts);
  });

  it('asks nothing while a run streams', async () => {
    useDetectionStore.setState({ isDetecting: true });
    const asked = vi.spyOn(window, 'confirm');
    await resetAllAfterConfirmation('doc');
    expect(asked).not.toHaveBeenCalled();
  });
});

describe('bulk actions while a run streams', () => {
  it('send nothing and change nothing: the held ids are temporary', async () => {
    useDetectionStore.setState({ isDetecting: true });
    const bulkUpdate = vi.spyOn(api.detection, 'bulkUpdate');
    await runBulkAction('doc', 'confirmAll');
    expect(bulkUpdate).not.toHaveBeenCalled();
    expect(statuses()['p-low']).toBe('pending');
  });
});

describe('occurrences the backend confirmed alongside', () => {
  const elsewhere = detection({ id: 'p-2', start: 40, end: 44, status: 'confirmed', cluster_id: 'K' });
  const withPropagated = <T extends object>(answer: T) => ({ ...answer, propagated: [elsewhere] });

  it.each([
    {
      name: 'a confirm',
      act: () => {
        vi.spyOn(api.detection, 'update').mockResolvedValue(withPropagated({ ...held[1], status: 'confirmed' as const }));
        return setDetectionStatus('doc', held[1], 'confirmed');
      },
    },
    {
      name: 'a reclassify',
      act: () => {
        vi.spyOn(api.detection, 'update').mockResolvedValue(withPropagated({ ...held[1], pii_type: 'EMAIL', status: 'confirmed' as const }));
        return reclassifyDetection('doc', held[1], 'EMAIL');
      },
    },
    {
      name: 'a manual mark',
      act: () => {
        vi.spyOn(api.detection, 'create').mockResolvedValue(withPropagated(detection({ id: 'm1', start: 10, end: 14, source: 'manual', status: 'confirmed' })));
        return addManualDetection('doc', 10, 14, 'Anna', 'PERSON');
      },
    },
    {
      name: 'a bulk confirm',
      act: () => {
        vi.spyOn(api.detection, 'bulkUpdate').mockResolvedValue(withPropagated({ updated_count: 3 }));
        return runBulkAction('doc', 'confirmAll');
      },
    },
  ])('join the review after $name, once each', async ({ act }) => {
    await act();
    await act();
    const joined = useDetectionStore.getState().detections.filter((item) => item.id === 'p-2');
    expect(joined).toEqual([elsewhere]);
  });
});
