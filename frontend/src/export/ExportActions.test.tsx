import { fireEvent, render, screen } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useDocumentStore } from '../stores/documentStore';
import { useUIStore } from '../stores/uiStore';
import { installFakeApi, type FakeAnswer, type FakeApi } from '../test-support/fakeApi';
import { installFakeHost, type FakeHost } from '../test-support/fakeHost';
import { ExportActions } from './ExportActions';
import { LLM_PROMPT_PREFIX } from './llmPrompt';

const toasts = vi.hoisted(() => ({
  success: vi.fn(),
  error: vi.fn(),
  info: vi.fn(),
  warning: vi.fn(),
  loading: vi.fn(() => 'loading-id'),
  dismiss: vi.fn(),
}));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

const PDF = 'application/pdf';
const MSG = 'application/vnd.ms-outlook';
const DOCX = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const quality = (format: string) => `GET /api/documents/doc/export-quality?format=${format}`;
const exported = (format: string, confirm = false) => `GET /api/documents/doc/export?format=${format}&confirm_unverified=${confirm}`;
const verified: FakeAnswer = { json: { requires_confirmation: false, status: 'verified', warning_codes: [], unresolved_surfaces: [] } };

let api: FakeApi;
let host: FakeHost;

function renderActions(mimeType: string, filename: string | null = 'report.final.pdf', text = '[PERSON_1] wrote') {
  render(<ExportActions anonymizedText={text} documentId="doc" filename={filename} mimeType={mimeType} />);
}

const press = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const allToasts = () =>
  (['success', 'info', 'warning', 'error'] as const).flatMap((kind) => toasts[kind].mock.calls.map((call) => `${kind}: ${call[0]}`));

beforeEach(() => {
  api = installFakeApi();
  host = installFakeHost({ pick_export_path: '/home/ana/out', write_export_file: null });
  useDocumentStore.setState({ extractionMethod: null });
  useUIStore.setState({ hasCopiedForLLM: false, activeTab: 'anonymize' });
});

describe('exporting a format', () => {
  it('offers the file name of the document and writes the exported file there', async () => {
    api.answer(quality('pdf'), verified);
    api.answer(exported('pdf'), { body: 'PDFBYTES' });
    renderActions(PDF);
    press('.pdf');
    await vi.waitFor(() => expect(host.callsOf('write_export_file')).toHaveLength(1));
    expect(host.callsOf('pick_export_path')).toEqual([{ filename: 'report.final_anonymized.pdf' }]);
    expect(host.callsOf('write_export_file')[0]).toEqual({ path: '/home/ana/out', contentsBase64: btoa('PDFBYTES') });
    await vi.waitFor(() => expect(toasts.dismiss).toHaveBeenCalledWith('loading-id'));
    expect(allToasts()).toEqual([
      'success: Saved anonymized .pdf',
      "info: The PDF's layout was kept: only the replaced values changed.",
    ]);
  });

  it.each([
    [null, 'document_anonymized.txt'],
    ['notes', 'notes_anonymized.txt'],
  ])('names the file of a document called %j %s', async (filename, suggested) => {
    api.answer(quality('txt'), verified);
    host = installFakeHost({ pick_export_path: null });
    renderActions('text/plain', filename);
    press('.txt');
    await vi.waitFor(() => expect(host.callsOf('pick_export_path')).toEqual([{ filename: suggested }]));
  });

  it('ends silently when the save dialog is cancelled: no export request, no toast', async () => {
    api.answer(quality('txt'), verified, verified);
    api.answer(exported('txt'), { body: 'TXT' });
    // A second export that is saved follows: once it is done, the cancelled one had its chance to do anything.
    const places = [null, '/home/ana/out'];
    host = installFakeHost({ pick_export_path: () => places.shift(), write_export_file: null });
    renderActions('text/plain');
    press('.txt');
    await vi.waitFor(() => expect(host.callsOf('pick_export_path')).toHaveLength(1));
    press('.txt');
    await vi.waitFor(() => expect(toasts.dismiss).toHaveBeenCalledWith('loading-id'));
    expect(host.callsOf('pick_export_path')).toHaveLength(2);
    expect(api.sentTo(exported('txt'))).toHaveLength(1);
    expect(host.callsOf('write_export_file')).toEqual([{ path: '/home/ana/out', contentsBase64: btoa('TXT') }]);
    expect(allToasts()).toEqual(['success: Saved anonymized .txt']);
    expect(toasts.loading).toHaveBeenCalledTimes(1);
  });

  it('tells what the result headers say, in order', async () => {
    api.answer(quality('pdf'), verified);
    api.answer(exported('pdf'), {
      body: 'x',
      headers: {
        'X-Veskor-Rename-Not-Applied': '1',
        'X-Veskor-Layout-Adjusted': '1',
        'X-Veskor-Interactive-Removed': JSON.stringify({ links: 2, form_fields: 0, annotations: 1, active_content: 1 }),
      },
    });
    renderActions(PDF);
    press('.pdf');
    await vi.waitFor(() => expect(toasts.dismiss).toHaveBeenCalled());
    expect(toasts.success.mock.calls.map((call) => call[0])).toEqual(['Saved anonymized .pdf']);
    expect(toasts.info.mock.calls.map((call) => call[0])).toEqual([
      "A renamed label couldn't be applied to this document yet. The shown version is unchanged and still restores.",
      'The PDF was re-flowed where anonymized text changed length. Content is complete; layout may shift slightly.',
      'Removed 2 links, 1 comment or annotation because they contained detected personal data. Other safe interactive content was kept.',
      'Removed 1 executable action for document safety. Other safe interactive content was kept.',
    ]);
  });

  it.each([
    ['a PDF edited in place', PDF, {}, ["The PDF's layout was kept: only the replaced values changed."]],
    [
      'a PDF with a page set anew',
      PDF,
      { 'X-Veskor-Layout-Adjusted': '1' },
      ['The PDF was re-flowed where anonymized text changed length. Content is complete; layout may shift slightly.'],
    ],
  ])('tells about the layout of %s as it came out', async (_name, mimeType, headers: Record<string, string>, infos) => {
    api.answer(quality('pdf'), verified);
    api.answer(exported('pdf'), { body: 'x', headers });
    renderActions(mimeType);
    press('.pdf');
    await vi.waitFor(() => expect(toasts.dismiss).toHaveBeenCalled());
    expect(toasts.info.mock.calls.map((call) => call[0])).toEqual(infos);
  });

  it('names a redacted scan instead of the re-flow, and unreadable removal details as such', async () => {
    api.answer(quality('pdf'), verified);
    api.answer(exported('pdf'), {
      body: 'x',
      headers: { 'X-Veskor-Redacted-Scan': '1', 'X-Veskor-Layout-Adjusted': '1', 'X-Veskor-Interactive-Removed': '{"links":-1}' },
    });
    renderActions(PDF);
    press('.pdf');
    await vi.waitFor(() => expect(toasts.dismiss).toHaveBeenCalled());
    expect(toasts.info.mock.calls.map((call) => call[0])).toEqual([
      expect.stringContaining('Scanned content was redacted in place'),
      'Interactive PDF content was removed, but its category details could not be read.',
    ]);
  });

  it('offers an Outlook message as .eml only, and tells about attachments and the format after saving', async () => {
    api.answer(quality('eml'), verified);
    api.answer(exported('eml'), { body: 'x', headers: { 'X-Veskor-Attachments-Replaced': '2' } });
    renderActions(MSG, 'mail.msg');
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(['Copy', 'Copy for LLM', '.txt', '.eml']);
    expect(screen.getByRole('button', { name: '.eml' }).parentElement?.title).toBe(
      'This Outlook message will be exported in the open .eml format.',
    );
    press('.eml');
    await vi.waitFor(() => expect(toasts.dismiss).toHaveBeenCalled());
    expect(toasts.warning.mock.calls.map((call) => call[0])).toEqual([
      '2 attachments could not be anonymized and were replaced by placeholder files in the exported email.',
    ]);
    expect(toasts.info.mock.calls.map((call) => call[0])).toEqual([
      'Outlook .msg files are exported as .eml. Outlook, Apple Mail and Thunderbird open it natively.',
    ]);
  });

  it('disables .docx for a document read by text recognition and keeps .txt', () => {
    useDocumentStore.setState({ extractionMethod: 'docx_ocr' });
    renderActions(DOCX, 'scan.docx');
    expect((screen.getByRole('button', { name: '.docx' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: '.txt' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    ['ANONYMIZATION_STALE', 'info', 'This document changed since it was anonymized. Re-run Anonymize to refresh the output.'],
    ['OCR_EXPORT_STALE', 'info', expect.stringContaining('The recognized text no longer matches')],
    ['REDACTION_VERIFICATION_FAILED', 'error', expect.stringContaining('Export blocked')],
    ['SOMETHING_ELSE', 'error', 'Failed to export .pdf'],
  ])('answers a refused export with %s by one toast', async (code, kind, text) => {
    api.answer(quality('pdf'), verified);
    api.answer(exported('pdf'), { status: 409, json: { detail: 'no', error_code: code } });
    renderActions(PDF);
    press('.pdf');
    await vi.waitFor(() => expect(toasts.dismiss).toHaveBeenCalled());
    expect(allToasts()).toHaveLength(1);
    expect(toasts[kind as 'info' | 'error'].mock.calls[0][0]).toEqual(text);
    expect(host.callsOf('write_export_file')).toEqual([]);
  });

  it('stops with one toast when the quality check fails', async () => {
    api.answer(quality('pdf'), { status: 500, json: { detail: 'down' } });
    renderActions(PDF);
    press('.pdf');
    await vi.waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Failed to export .pdf'));
    expect(host.callsOf('pick_export_path')).toEqual([]);
  });
});

describe('the unverified-export dialog', () => {
  it('exports a file the backend calls verified without asking, even when it asks for confirmation', async () => {
    api.answer(quality('txt'), { json: { requires_confirmation: true, status: 'verified' } });
    api.answer(exported('txt'), { body: 'x' });
    renderActions('text/plain');
    press('.txt');
    await vi.waitFor(() => expect(api.sentTo(exported('txt'))).toHaveLength(1));
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it.each([
    [{ unresolved_surfaces: ['header', 'footnotes'], warning_codes: ['W1'] }, 'header, footnotes'],
    [{ unresolved_surfaces: [], warning_codes: ['RULE_BUDGET', 'OCR'] }, 'RULE_BUDGET, OCR'],
    [{}, 'unknown or unsupported content'],
  ])('names %j as %s and exports only after "Export anyway"', async (fields, named) => {
    api.answer(quality('pdf'), { json: { requires_confirmation: true, status: 'degraded', ...fields } });
    api.answer(exported('pdf', true), { body: 'x' });
    renderActions(PDF);
    press('.pdf');
    const dialog = await screen.findByRole('alertdialog');
    expect(dialog.textContent).toContain(`Veskor could not verify every surface (${named}).`);
    expect(host.callsOf('pick_export_path')).toEqual([]);
    press('Export anyway');
    await vi.waitFor(() => expect(api.sentTo(exported('pdf', true))).toHaveLength(1));
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('exports nothing when cancelled, by button or by Escape', async () => {
    api.answer(quality('pdf'), { json: { requires_confirmation: true, status: 'unverified' } }, { json: { requires_confirmation: true, status: 'unverified' } });
    renderActions(PDF);
    press('.pdf');
    await screen.findByRole('alertdialog');
    press('Cancel');
    expect(screen.queryByRole('alertdialog')).toBeNull();
    press('.pdf');
    await screen.findByRole('alertdialog');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(host.callsOf('pick_export_path')).toEqual([]);
  });
});

describe('copying', () => {
  const clipboard = (write: (text: string) => Promise<void>) => {
    const writeText = vi.fn(write);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    return writeText;
  };

  it('copies the plain text and marks the round trip', async () => {
    const writeText = clipboard(async () => undefined);
    renderActions('text/plain');
    press('Copy');
    await vi.waitFor(() => expect(useUIStore.getState().hasCopiedForLLM).toBe(true));
    expect(writeText).toHaveBeenCalledWith('[PERSON_1] wrote');
    expect(toasts.success).toHaveBeenCalledWith('Copied anonymized text to clipboard');
  });

  it('copies an empty result for a language model as the instruction alone, with a way to the de-anonymize tab', async () => {
    const writeText = clipboard(async () => undefined);
    renderActions('text/plain', null, '');
    press('Copy for LLM');
    await vi.waitFor(() => expect(useUIStore.getState().hasCopiedForLLM).toBe(true));
    expect(writeText).toHaveBeenCalledWith(LLM_PROMPT_PREFIX);
    expect(LLM_PROMPT_PREFIX.endsWith('real data.\n\n---\n\n')).toBe(true);
    const options = toasts.success.mock.calls[0][1] as { action: { label: string; onClick: () => void } };
    expect(options.action.label).toBe('De-Anonymize');
    options.action.onClick();
    expect(useUIStore.getState().activeTab).toBe('deanonymize');
  });

  it('does not mark the round trip when the clipboard refuses', async () => {
    clipboard(async () => Promise.reject(new DOMException('denied', 'NotAllowedError')));
    renderActions('text/plain');
    press('Copy for LLM');
    await vi.waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Failed to copy to clipboard'));
    expect(useUIStore.getState().hasCopiedForLLM).toBe(false);
  });
});
