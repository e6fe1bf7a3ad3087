import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../api/backendApi';
import { i18n } from '../i18n/i18n';
import { ModelDownloadProgress } from './ModelDownloadProgress';

const encoder = new TextEncoder();
let push: (text: string) => void;
let close: () => void;
// Whether the reader has taken every piece pushed so far.
let drained: () => boolean;

function streamingFetch() {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      push = (text) => controller.enqueue(encoder.encode(text));
      close = () => controller.close();
      drained = () => controller.desiredSize === 1;
    },
  });
  return vi.fn(async () => new Response(body, { status: 200 }));
}

const frame = (event: string, data: unknown) => `event: ${event}\r\ndata: ${JSON.stringify(data)}\r\n\r\n`;

beforeEach(async () => {
  await i18n.changeLanguage('en');
  vi.spyOn(api.models, 'status').mockResolvedValue({
    models: { a: { downloaded: false, model_type: 'ner_gliner2', size_mb: 2 }, b: { downloaded: true, model_type: 'ocr', size_mb: 2 } },
    total_download_mb: 2,
  });
});
afterEach(() => vi.restoreAllMocks());

describe('the model download view', () => {
  it('shows progress in total, completes and hands over after a second', async () => {
    vi.stubGlobal('fetch', streamingFetch());
    const onComplete = vi.fn();
    render(<ModelDownloadProgress onComplete={onComplete} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Download Models' }));
    await waitFor(() => expect(push).toBeDefined());
    act(() => push(frame('model_progress', { model_name: 'a', downloaded_bytes: 1_000_000, total_bytes: 2_000_000, percentage: 50 })));
    // One of two models done plus half of the other: 75 %.
    expect(await screen.findByText('75%')).toBeTruthy();
    expect(screen.getByText('1 of 2 models')).toBeTruthy();
    vi.useFakeTimers({ shouldAdvanceTime: true });
    act(() => push(frame('complete', { failed: 0 })));
    await screen.findByText('All models downloaded!');
    expect(onComplete).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1000));
    expect(onComplete).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
  });

  it('offers retry when a model failed', async () => {
    vi.stubGlobal('fetch', streamingFetch());
    render(<ModelDownloadProgress onComplete={vi.fn()} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Download Models' }));
    await waitFor(() => expect(push).toBeDefined());
    act(() => {
      push(frame('model_error', { model_name: 'a', message: 'checksum' }));
      push(frame('complete', { failed: 1 }));
      close();
    });
    expect(await screen.findByText('Some models failed to download. You can retry or skip for now.')).toBeTruthy();
    expect(screen.getByText('Download failed')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Retry' })).toBeTruthy();
  });

  it('cancel returns to the list and a late event of the cancelled stream changes nothing', async () => {
    vi.stubGlobal('fetch', streamingFetch());
    render(<ModelDownloadProgress onComplete={vi.fn()} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Download Models' }));
    await waitFor(() => expect(push).toBeDefined());
    fireEvent.click(await screen.findByRole('button', { name: 'Cancel' }));
    expect(await screen.findByRole('button', { name: 'Download Models' })).toBeTruthy();
    let pushed = true;
    try {
      push(frame('complete', { failed: 1 }));
    } catch {
      // The aborted stream may refuse further pieces.
      pushed = false;
    }
    // Once the reader has taken the late event and the page has settled, whatever it would do is done.
    if (pushed) await waitFor(() => expect(drained()).toBe(true));
    await act(async () => undefined);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('2 MB')).toBeTruthy();
  });

  it('shows the backend detail of a refused download', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify({ detail: 'No manifest' }), { status: 503 })));
    render(<ModelDownloadProgress onComplete={vi.fn()} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Download Models' }));
    expect(await screen.findByText('No manifest')).toBeTruthy();
  });
});
