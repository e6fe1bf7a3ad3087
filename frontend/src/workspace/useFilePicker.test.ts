import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';

let backend: FakeBackend;
const toasts = { info: vi.fn(), error: vi.fn() };

// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries({ info: (...a: unknown[]) => toasts.info(...a), error: (...a: unknown[]) => toasts.error(...a) })) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

beforeEach(() => {
  backend = installFakeBackend();
  backend.on('POST /api/documents/upload', jsonAnswer({ id: 'd1', text: 'x', filename: 'x', mime_type: 'text/plain', char_count: 1, status: 'uploaded' }));
  toasts.info.mockReset();
  toasts.error.mockReset();
});

async function load() {
  vi.resetModules();
  return import('./useFilePicker');
}

/** A file of the given size whose bytes are never read for the check. */
function sizedFile(name: string, type: string, size: number): File {
  const file = new File(['x'], name, { type });
  Object.defineProperty(file, 'size', { value: size });
  return file;
}

describe('handleFile', () => {
  it('uploads a file without a type under its own name with the generic type, even when the check read it as text', async () => {
    const { handleFile } = await load();
    handleFile(new File(['%PDF'], 'SCAN.PDF'));
    await vi.waitFor(() => expect(backend.sentTo('POST /api/documents/upload')).toHaveLength(1));
    const form = backend.sent[0].body as FormData;
    const part = form.get('file') as File;
    expect([part.name, part.type, form.get('project_id')]).toEqual(['SCAN.PDF', 'application/octet-stream', 'default']);
  });

  it.each([
    { name: 'old.doc', type: 'application/msword', text: 'Legacy .doc format is not supported. Please save as .docx in Microsoft Word or LibreOffice.' },
    { name: 'old.xls', type: 'application/vnd.ms-excel', text: 'Legacy .xls format is not supported. Please save as .xlsx in Microsoft Excel or LibreOffice.' },
    { name: 'cat.png', type: 'image/png', text: 'Unsupported file type: cat.png' },
  ])('refuses $name with its own message and sends nothing', async ({ name, type, text }) => {
    const { handleFile } = await load();
    const onFile = vi.fn();
    handleFile(new File(['x'], name, { type }), onFile);
    expect(toasts.error).toHaveBeenCalledWith(text);
    expect(onFile).not.toHaveBeenCalled();
    expect(backend.sent).toEqual([]);
  });

  it.each([
    { size: 104_857_600, notice: true },
    { size: 104_857_599, notice: false },
  ])('a file of $size bytes: notice $notice, and it still goes on', async ({ size, notice }) => {
    const { handleFile } = await load();
    const onFile = vi.fn();
    const file = sizedFile('big.pdf', 'application/pdf', size);
    handleFile(file, onFile);
    expect(toasts.info.mock.calls).toEqual(notice ? [['Large file. Extraction and detection may take a while.']] : []);
    expect(onFile).toHaveBeenCalledWith(file);
    expect(backend.sent).toEqual([]);
  });
});
