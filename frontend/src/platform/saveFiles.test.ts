import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { i18n } from '../i18n/i18n';
import { installFakeHost } from '../test-support/fakeHost';
import { bytesToBase64, chooseSaveTarget, saveBase64File, saveTextFile, writeSaveTarget } from './saveFiles';

const toasts = vi.hoisted(() => ({ error: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

describe('bytesToBase64', () => {
  const oneByte = (length: number) => Uint8Array.from({ length }, (_, index) => (index * 7919) % 256);
  // Encoded in one piece by the platform, for comparison.
  const inOnePiece = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64');

  it.each([0, 1, 2, 3, 32_767, 32_768, 32_769, 100_000])('encodes %d bytes as one-piece encoding does', (length) => {
    const bytes = oneByte(length);
    expect(bytesToBase64(bytes)).toBe(inOnePiece(bytes));
  });
});

describe('saving in the host', () => {
  const saveFailed = () => i18n.t('toast.saveFailed');

  it('writes text as base64 of its UTF-8 bytes to the chosen path', async () => {
    const host = installFakeHost({ pick_export_path: '/home/ana/out.txt', write_export_file: null });
    await expect(saveTextFile('Grüße', 'out.txt')).resolves.toEqual({ saved: true, path: null });
    expect(host.calls).toEqual([
      { command: 'pick_export_path', args: { filename: 'out.txt' } },
      { command: 'write_export_file', args: { path: '/home/ana/out.txt', contentsBase64: Buffer.from('Grüße').toString('base64') } },
    ]);
  });

  it('passes base64 content through unchanged, and an empty text as empty base64', async () => {
    const host = installFakeHost({ pick_export_path: '/x', write_export_file: null });
    await saveBase64File('AAEC', 'application/pdf', 'x.pdf');
    await saveTextFile('', 'empty.txt');
    expect(host.callsOf('write_export_file').map((args) => args.contentsBase64)).toEqual(['AAEC', '']);
  });

  it('ends silently when the dialog is cancelled', async () => {
    const host = installFakeHost({ pick_export_path: null, write_export_file: null });
    await expect(saveTextFile('x', 'x.txt')).resolves.toEqual({ saved: false, cancelled: true });
    expect(host.callsOf('write_export_file')).toEqual([]);
    expect(toasts.error).not.toHaveBeenCalled();
  });

  it('reports a write the host refuses once', async () => {
    installFakeHost({
      pick_export_path: '/x.txt',
      write_export_file: () => {
        throw 'the destination was not chosen in a save dialog';
      },
    });
    await expect(saveTextFile('x', 'x.txt')).resolves.toEqual({ saved: false, cancelled: false });
    expect(toasts.error.mock.calls).toEqual([[saveFailed()]]);
  });

  it('reports a dialog that fails once', async () => {
    installFakeHost({ pick_export_path: () => { throw 'the artifact name is not usable'; } });
    await expect(saveBase64File('AA==', 'text/plain', '...')).resolves.toEqual({ saved: false, cancelled: false });
    expect(toasts.error.mock.calls).toEqual([[saveFailed()]]);
  });

  it("lets chooseSaveTarget's caller see the host's error", async () => {
    installFakeHost({ pick_export_path: () => { throw 'the native save dialog failed'; } });
    await expect(chooseSaveTarget('a.txt')).rejects.toThrow('the native save dialog failed');
  });
});

describe('saving in the browser', () => {
  it('downloads the decoded content under the chosen name', async () => {
    const clicked: { download: string; blob: Blob }[] = [];
    const blobs = new Map<string, Blob>();
    vi.stubGlobal('URL', Object.assign(class extends URL {}, {
      createObjectURL: (blob: Blob) => {
        const url = `blob:${blobs.size}`;
        blobs.set(url, blob);
        return url;
      },
      revokeObjectURL: (url: string) => blobs.delete(url),
    }));
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ download: this.download, blob: blobs.get(this.getAttribute('href')!)! });
    });

    const target = await chooseSaveTarget('key.txt');
    expect(target).toEqual({ kind: 'browser', filename: 'key.txt' });
    await expect(writeSaveTarget(target!, { kind: 'base64', base64: 'aGk=', mimeType: 'text/plain' })).resolves.toEqual({ saved: true, path: null });
    expect(clicked).toHaveLength(1);
    expect([clicked[0].download, clicked[0].blob.type, await clicked[0].blob.text()]).toEqual(['key.txt', 'text/plain', 'hi']);
    expect(blobs.size).toBe(0);
    expect(document.querySelectorAll('a')).toHaveLength(0);
  });
});
