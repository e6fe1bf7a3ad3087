import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { installFakeHost } from '../test-support/fakeHost';
import { anonymizedFileName, basename, extensionsFromAccept, pickFile, readDocumentFile, toArrayBuffer } from './documentFiles';

const toasts = vi.hoisted(() => ({ error: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

describe('extensionsFromAccept', () => {
  it.each([
    ['.txt, .pdf,,docx', ['txt', 'pdf', 'docx']],
    ['.PDF', ['PDF']],
    ['', []],
    [' , ., ', []],
  ])('%j gives %j', (accept, extensions) => {
    expect(extensionsFromAccept(accept)).toEqual(extensions);
  });
});

describe('basename', () => {
  it.each([
    ['/home/ana/letter.pdf', 'letter.pdf'],
    ['C:\\Users\\ana\\a.PDF', 'a.PDF'],
    ['/home/ana/docs/', 'document'],
    ['plain.txt', 'plain.txt'],
  ])('%s gives %s', (path, name) => {
    expect(basename(path)).toBe(name);
  });
});

describe('anonymizedFileName', () => {
  it.each([
    ['report.final.pdf', 'pdf', 'report.final_anonymized.pdf'],
    ['notes', 'txt', 'notes_anonymized.txt'],
    ['', 'txt', 'document_anonymized.txt'],
    [null, 'docx', 'document_anonymized.docx'],
  ])('%j with %s gives %s', (name, extension, expected) => {
    expect(anonymizedFileName(name, extension)).toBe(expected);
  });
});

describe('toArrayBuffer', () => {
  it('copies exactly the viewed bytes into a fresh buffer', () => {
    const backing = new Uint8Array([9, 1, 2, 3, 9]);
    const copy = toArrayBuffer(backing.subarray(1, 4));
    backing[2] = 7;
    expect([...new Uint8Array(copy)]).toEqual([1, 2, 3]);
  });
});

describe('readDocumentFile', () => {
  it.each([
    ['C:\\Users\\ana\\a.PDF', 'a.PDF', 'application/pdf'],
    ['/home/ana/mail.eml', 'mail.eml', 'message/rfc822'],
    ['/home/ana/README', 'README', 'application/octet-stream'],
    ['/home/ana/archive.zip', 'archive.zip', 'application/octet-stream'],
  ])('turns %s into a file %s of type %s', async (path, name, type) => {
    const host = installFakeHost({ read_document_file: () => new Uint8Array([104, 105]).buffer });
    const file = await readDocumentFile(path);
    expect([file.name, file.type, await file.text()]).toEqual([name, type, 'hi']);
    expect(host.callsOf('read_document_file')).toEqual([{ path }]);
  });

  it("passes the host's refusal on", async () => {
    installFakeHost({ read_document_file: () => { throw 'selected file is outside the native grant scope'; } });
    await expect(readDocumentFile('/etc/passwd.txt')).rejects.toThrow('selected file is outside the native grant scope');
  });
});

describe('pickFile in the host', () => {
  it('asks with the extensions of the accept string and reads the choice', async () => {
    const host = installFakeHost({ pick_document_file: '/tmp/a.txt', read_document_file: () => new Uint8Array([65]).buffer });
    const file = await pickFile('.txt,.pdf');
    expect(file?.name).toBe('a.txt');
    expect(host.callsOf('pick_document_file')).toEqual([{ extensions: ['txt', 'pdf'] }]);
  });

  it('answers null for a cancelled dialog, without a message', async () => {
    installFakeHost({ pick_document_file: null });
    await expect(pickFile('.txt')).resolves.toBeNull();
    expect(toasts.error).not.toHaveBeenCalled();
  });

  it('answers null and tells the user when the dialog fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    installFakeHost({ pick_document_file: () => { throw 'the native file dialog failed'; } });
    await expect(pickFile('.txt')).resolves.toBeNull();
    expect(toasts.error).toHaveBeenCalledWith('File dialog error: the native file dialog failed');
  });
});
