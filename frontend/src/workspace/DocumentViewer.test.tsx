import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { toast } from 'sonner';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../api/backendApi';
import type { Detection } from '../api/records';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { TooltipProvider } from '../components/ui/tooltip';
import { setActiveRun } from '../detectionRun/activeRun';
import '../i18n/i18n';
import { i18n } from '../i18n/i18n';
import { useDetectionStore } from '../stores/detectionStore';
import { useDocumentStore } from '../stores/documentStore';
import { detection } from '../test-support/detections';
import { installFakeIntersectionObserver } from '../test-support/fakeIntersectionObserver';
import { DocumentViewer } from './DocumentViewer';
import { inputsDrifted } from '../viewer/useReviewDerived';

// A run that only says it started: the tests say how it ends.
vi.mock('../detectionRun/startDetection', () => ({
  startDetection: vi.fn(async () => {
    useDetectionStore.getState().clearDetections();
    useDetectionStore.getState()._setDetecting(true);
    return 'cancelled';
  }),
}));

class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

const TEXT = 'Sehr geehrte Frau Anna Schmidt,\nbitte rufen Sie an.';

function openDocument(fields: Partial<ReturnType<typeof useDocumentStore.getState>> = {}) {
  useDocumentStore.setState({
    id: 'doc-1',
    text: TEXT,
    filename: 'brief.txt',
    mimeType: 'text/plain',
    charCount: TEXT.length,
    pageCount: null,
    warnings: [],
    extractionMethod: 'text',
    status: 'loaded',
    ...fields,
  });
}

/** The viewer inside the providers the shell gives it. */
const renderViewer = () =>
  render(
    <TooltipProvider>
      <DocumentViewer />
    </TooltipProvider>,
  );

function completeReview(detections: Detection[]) {
  useDetectionStore.setState({ stage: 'complete', isDetecting: false, detections, viewMode: 'original' });
}

beforeEach(async () => {
  await i18n.changeLanguage('en');
  vi.stubGlobal('ResizeObserver', NoResizeObserver);
  vi.spyOn(api.rules, 'list').mockResolvedValue({ rules: [] });
  installFakeIntersectionObserver();
  useDetectionStore.getState().clearDetections();
  useAnonymizationStore.getState().clearAnonymization();
  Element.prototype.scrollIntoView = vi.fn();
});

afterEach(() => {
  setActiveRun(null);
  useDocumentStore.setState({ id: null, text: null, status: 'empty' });
});

describe('DocumentViewer before detection', () => {
  it.each([
    { pageCount: null, header: `brief.txt · ${TEXT.length} characters` },
    { pageCount: 0, header: `brief.txt · ${TEXT.length} characters` },
    { pageCount: 3, header: `brief.txt · ${TEXT.length} characters · 3 pages` },
  ])('with page count $pageCount the header reads "$header"', ({ pageCount, header }) => {
    openDocument({ pageCount });
    renderViewer();
    expect(screen.getByText('brief.txt').parentElement?.textContent).toBe(header);
    expect(screen.getByRole('button', { name: /Detect PII/ }).getAttribute('data-tour')).toBe('detect-button');
  });

  it('keeps the body, its scroll area and text when a run starts, and marks the first finding', async () => {
    openDocument();
    renderViewer();
    const before = screen.getByTestId('document-scroll');
    expect(document.querySelector('[data-tour="document-body"]')).toBeNull();
    act(() => useDetectionStore.setState({ stage: 'patterns', isDetecting: true }));
    act(() => useDetectionStore.setState({ detections: [detection({ id: 'local-1', start: 18, end: 30 })] }));
    await waitFor(() => expect(document.querySelector('mark[data-detection-id="local-1"]')).not.toBeNull());
    expect([screen.getByTestId('document-scroll') === before, document.querySelector('[data-tour="document-body"]') !== null]).toEqual([true, true]);
  });

  it('renders nothing without document text', () => {
    openDocument({ text: null });
    const { container } = renderViewer();
    expect(container.innerHTML).toBe('');
  });

  it('shows the OCR notice first when recognised text carries no OCR warning', () => {
    openDocument({ extractionMethod: 'pdf_ocr', warnings: [{ code: 'TRUNCATED', message: 'Text was cut.' }] });
    renderViewer();
    const notices = screen.getAllByText(/recognition|Text was cut/).map((element) => element.textContent?.slice(0, 22));
    expect(notices).toEqual(['Scanned pages or image', 'Text was cut.']);
  });
});

describe('DocumentViewer in review', () => {
  const anna = detection({ id: 'det-anna', start: 18, end: 30, confidence: 0.95 });

  it('shows the body with its marks, the panel and the tour anchor', async () => {
    openDocument();
    completeReview([anna]);
    renderViewer();
    await waitFor(() => expect(document.querySelector('mark[data-detection-id="det-anna"]')).not.toBeNull());
    expect(document.querySelector('[data-tour="document-body"]')).not.toBeNull();
    expect(document.querySelector('[data-tour="review-panel"]')).not.toBeNull();
  });

  it('keeps the toolbar, the body and the panel\'s room from the press of a new run on, and the panel for its end', async () => {
    openDocument();
    completeReview([anna]);
    renderViewer();
    await waitFor(() => expect(document.querySelector('[data-tour="review-panel"]')).not.toBeNull());
    const shown = () =>
      ['review-toolbar', 'review-panel-room'].map((id) => screen.queryByTestId(id) !== null).concat(document.querySelector('[data-tour="review-panel"]') !== null);
    // What a press does before the backend answers.
    act(() => {
      useDetectionStore.getState().clearDetections();
      useDetectionStore.getState()._setDetecting(true);
    });
    expect(shown()).toEqual([true, true, false]);
    act(() => useDetectionStore.getState()._setComplete(0, 0));
    expect(shown()).toEqual([true, true, true]);
    act(() => {
      useDetectionStore.getState().clearDetections();
      useDetectionStore.getState()._setDetecting(true);
    });
    act(() => useDetectionStore.getState()._setError('Detection failed'));
    expect(shown()).toEqual([true, false, false]);
  });

  it('confirms a detection from its popover and mirrors the answer', async () => {
    openDocument();
    completeReview([anna]);
    const update = vi.spyOn(api.detection, 'update').mockResolvedValue({ ...anna, status: 'confirmed' });
    renderViewer();
    const mark = await waitFor(() => {
      const found = document.querySelector<HTMLElement>('mark[data-detection-id="det-anna"]');
      expect(found).not.toBeNull();
      return found!;
    });
    fireEvent.click(mark);
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: /^Confirm/ }));
    await waitFor(() => expect(useDetectionStore.getState().detections[0].status).toBe('confirmed'));
    expect(update).toHaveBeenCalledWith('doc-1', 'det-anna', { status: 'confirmed' });
  });

  it('keeps the popover actions of streamed detections disabled while the run goes on', async () => {
    openDocument();
    useDetectionStore.setState({ stage: 'patterns', isDetecting: true, detections: [{ ...anna, id: 'local-1' }] });
    const update = vi.spyOn(api.detection, 'update');
    renderViewer();
    const mark = await waitFor(() => {
      const found = document.querySelector<HTMLElement>('mark[data-detection-id="local-1"]');
      expect(found).not.toBeNull();
      return found!;
    });
    fireEvent.click(mark);
    const confirm = within(screen.getByRole('dialog')).getByRole('button', { name: /^Confirm/ }) as HTMLButtonElement;
    expect(confirm.disabled).toBe(true);
    fireEvent.click(confirm);
    expect(update).not.toHaveBeenCalled();
  });

  it('clears the result, the detections and the document on "New"', async () => {
    openDocument();
    completeReview([anna]);
    renderViewer();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /^New/ }));
    });
    expect([useDocumentStore.getState().id, useDetectionStore.getState().stage]).toEqual([null, 'idle']);
  });
});

describe('the next step after a run the user started', () => {
  const anna = detection({ id: 'det-anna', start: 18, end: 30, confidence: 0.95 });
  const finish = () => act(() => completeReview([anna]));
  const anonymizeButton = () => screen.getByRole('button', { name: 'Anonymize' });
  /** The document open, and Detect pressed from the keyboard's focus. */
  const pressDetect = () => {
    openDocument();
    renderViewer();
    const detect = screen.getByRole('button', { name: /Detect PII/ });
    detect.focus();
    fireEvent.click(detect);
  };

  it('takes the focus to Anonymize once the review shows, the pressed Detect button having gone', async () => {
    pressDetect();
    await waitFor(() => expect(screen.queryByRole('button', { name: /Detect PII/ })).toBeNull());
    finish();
    await waitFor(() => expect(document.activeElement).toBe(anonymizeButton()));
  });

  it('leaves the focus where the user moved it during the run', async () => {
    pressDetect();
    const copy = await screen.findByRole('button', { name: /Copy original/ });
    copy.focus();
    finish();
    await waitFor(() => expect(anonymizeButton()).toBeTruthy());
    expect(document.activeElement).toBe(copy);
  });
});

describe('inputsDrifted', () => {
  const current = { detectionLanguage: 'de', detectionDepth: 'balanced', publicAuthoritiesArePii: false, ruleSignature: 'r1,r2', rulesLoaded: true };
  const same = { language: 'de', depth: 'balanced', publicAuthoritiesArePii: false, ruleSig: 'r1,r2' };

  it.each([
    { name: 'no run yet', detected: null, changes: {}, drifted: false },
    { name: 'nothing changed', detected: same, changes: {}, drifted: false },
    { name: 'language changed', detected: same, changes: { detectionLanguage: 'en' }, drifted: true },
    { name: 'depth changed', detected: same, changes: { detectionDepth: 'deep' }, drifted: true },
    { name: 'authorities setting changed', detected: same, changes: { publicAuthoritiesArePii: true }, drifted: true },
    { name: 'rules changed', detected: same, changes: { ruleSignature: 'r1' }, drifted: true },
    { name: 'rules not read yet', detected: same, changes: { ruleSignature: 'r1', rulesLoaded: false }, drifted: false },
  ])('$name → $drifted', ({ detected, changes, drifted }) => {
    expect(inputsDrifted(detected, { ...current, ...changes })).toBe(drifted);
  });
});

describe('leaving a document', () => {
  it.each([
    { name: 'cleared (id null): cancels its run', nextId: null, cancelled: true },
    { name: 'another document loading (old id still held): cancels nothing', nextId: 'doc-1', cancelled: false },
  ])('$name', ({ nextId, cancelled }) => {
    openDocument();
    const controller = new AbortController();
    setActiveRun({ controller, documentId: 'doc-1', runId: null });
    const { unmount } = renderViewer();
    useDocumentStore.setState({ id: nextId });
    unmount();
    expect(controller.signal.aborted).toBe(cancelled);
  });
});

describe('copying a document that was not anonymized', () => {
  it.each([
    { language: 'en', label: 'Copy original', text: 'Original text copied. It is not anonymized.' },
    { language: 'de', label: 'Original kopieren', text: 'Originaltext kopiert. Er ist nicht anonymisiert.' },
  ])('says "original" on the button and in the toast ($language)', async ({ language, label, text }) => {
    await i18n.changeLanguage(language);
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    const success = vi.spyOn(toast, 'success');
    openDocument();
    renderViewer();
    fireEvent.click(screen.getByRole('button', { name: label }));
    await waitFor(() => expect(success).toHaveBeenCalledWith(text));
    expect(writeText).toHaveBeenCalledWith(TEXT);
    vi.unstubAllGlobals();
  });
});
