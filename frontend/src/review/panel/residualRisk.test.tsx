import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useDetectionStore } from '../../stores/detectionStore';
import { useDocumentStore } from '../../stores/documentStore';
import { detection } from '../../test-support/detections';
import { deferred, installFakeApi, type FakeAnswer, type FakeApi } from '../../test-support/fakeApi';
import { ResidualRiskBanner } from './ResidualRiskBanner';
import { residualRiskSignature, useResidualRiskStore } from './useResidualRiskStore';

const risk = (id: string) => `GET /api/documents/${id}/residual-risk`;
let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
  useResidualRiskStore.setState({ advisory: null, documentId: null, dismissed: new Set() });
});

describe('the residual-risk signature', () => {
  it('names id and status of date, address, location and organization detections only, in list order', () => {
    const list = [
      detection({ id: 'd', pii_type: 'DATE', start: 0, end: 1 }),
      detection({ id: 'p', pii_type: 'PERSON', start: 2, end: 3 }),
      detection({ id: 'o', pii_type: 'ORGANIZATION', start: 4, end: 5, status: 'confirmed' }),
      detection({ id: 'l', pii_type: 'LOCATION', start: 6, end: 7 }),
      detection({ id: 'a', pii_type: 'ADDRESS', start: 8, end: 9, status: 'rejected' }),
    ];
    expect(residualRiskSignature(list)).toBe('d:pending|o:confirmed|l:pending|a:rejected');
  });
});

describe('the residual-risk store', () => {
  it('keeps only the answer of the latest check', async () => {
    const first = deferred<FakeAnswer>();
    api.answer(risk('x'), () => first.promise, { json: { flagged: false } });
    const older = useResidualRiskStore.getState().load('x');
    await useResidualRiskStore.getState().load('x');
    first.resolve({ json: { flagged: true } });
    await older;
    expect(useResidualRiskStore.getState().advisory).toEqual({ flagged: false });
  });

  it('drops an answer for a document it no longer belongs to, and starts empty for the new one', async () => {
    const answerForX = deferred<FakeAnswer>();
    api.answer(risk('x'), () => answerForX.promise);
    const forX = useResidualRiskStore.getState().load('x');
    const forY = useResidualRiskStore.getState().load('y'); // fails: no answer queued
    answerForX.resolve({ json: { flagged: true } });
    await Promise.all([forX, forY]);
    expect(useResidualRiskStore.getState()).toMatchObject({ documentId: 'y', advisory: null });
  });

  it('keeps the advisory when a check fails', async () => {
    api.answer(risk('x'), { json: { flagged: true } }, { status: 500, json: { detail: 'no' } });
    await useResidualRiskStore.getState().load('x');
    await useResidualRiskStore.getState().load('x');
    expect(useResidualRiskStore.getState().advisory).toEqual({ flagged: true });
  });
});

describe('ResidualRiskBanner', () => {
  const openDocument = (id: string) => act(() => useDocumentStore.setState({ id, status: 'loaded' }));
  const setDetections = (list: ReturnType<typeof detection>[]) =>
    act(() => useDetectionStore.getState()._replaceDetections(list));
  const date = detection({ id: 'd', pii_type: 'DATE', start: 0, end: 1 });

  beforeEach(() => {
    useDetectionStore.getState()._replaceDetections([date]);
  });

  it('shows a flagged advisory and checks again only for changes of the four types', async () => {
    api.answer(risk('doc'), { json: { flagged: true } }, { json: { flagged: true } });
    openDocument('doc');
    render(<ResidualRiskBanner />);
    expect(await screen.findByText('A note on context')).toBeTruthy();
    expect(api.sentTo(risk('doc'))).toHaveLength(1);

    setDetections([date, detection({ id: 'p', pii_type: 'PERSON', start: 5, end: 6 })]);
    act(() => useDetectionStore.getState().setConfidenceThreshold(0.9));
    expect(api.sentTo(risk('doc'))).toHaveLength(1);

    setDetections([{ ...date, status: 'confirmed' }]);
    await vi.waitFor(() => expect(api.sentTo(risk('doc'))).toHaveLength(2));
  });

  it('shows nothing for an advisory that is not flagged', async () => {
    api.answer(risk('doc'), { json: { flagged: false } });
    openDocument('doc');
    const { container } = render(<ResidualRiskBanner />);
    await vi.waitFor(() => expect(useResidualRiskStore.getState().advisory).toEqual({ flagged: false }));
    expect(container.textContent).toBe('');
  });

  it('keeps a dismissed document quiet for the page, but not another document', async () => {
    api.answer(risk('one'), { json: { flagged: true } });
    api.answer(risk('two'), { json: { flagged: true } });
    openDocument('one');
    render(<ResidualRiskBanner />);
    fireEvent.click(await screen.findByRole('button', { name: 'Close' }));
    expect(screen.queryByText('A note on context')).toBeNull();

    openDocument('two');
    expect(await screen.findByText('A note on context')).toBeTruthy();

    openDocument('one');
    setDetections([{ ...date, status: 'rejected' }]);
    expect(screen.queryByText('A note on context')).toBeNull();
    expect(api.sentTo(risk('one'))).toHaveLength(1);
  });

  it.each([
    ['a short window', true, false],
    ['a tall window', false, true],
  ])('in %s (short: %s) it starts with its text shown: %s, and its title folds and unfolds it', async (_name, short, shownAtFirst) => {
    vi.stubGlobal('matchMedia', (media: string) => ({ media, matches: short && media === '(max-height: 760px)' }));
    api.answer(risk('doc'), { json: { flagged: true } });
    openDocument('doc');
    render(<ResidualRiskBanner />);
    const title = await screen.findByRole('button', { name: 'A note on context' });
    const bodyShown = () => screen.queryByText(/This document combines a birth date/) !== null;
    expect(title.getAttribute('aria-expanded')).toBe(String(shownAtFirst));
    expect(bodyShown()).toBe(shownAtFirst);
    fireEvent.click(title);
    expect(title.getAttribute('aria-expanded')).toBe(String(!shownAtFirst));
    expect(bodyShown()).toBe(!shownAtFirst);
  });
});
