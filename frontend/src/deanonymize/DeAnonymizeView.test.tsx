import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { MappingEntry, Project } from '../api/records';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { useProjectStore } from '../stores/projectStore';
import { useUIStore } from '../stores/uiStore';
import { deferred, installFakeApi, type FakeApi } from '../test-support/fakeApi';
import { installFakeHost } from '../test-support/fakeHost';
import { DeAnonymizeView } from './DeAnonymizeView';

const TEXT_ROUTE = 'POST /api/anonymization/deanonymize';
const FILE_ROUTE = 'POST /api/anonymization/deanonymize-file';

// The intake's drop area and file button, reduced to what the tab hands them.
function DropArea({ children, onFile, onText }: { children: ReactNode; onFile: (file: File) => void; onText: (text: string) => void }) {
  return (
    <div>
      <button onClick={() => onFile(new File(['Hallo [PERSON_1]'], 'answer.docx'))}>drop a file</button>
      <button onClick={() => onText('dropped [PERSON_1]')}>drop text</button>
      {children}
    </div>
  );
}
const FileButton = ({ label }: { label: string }) => <button>{label}</button>;

const project = (id: string, changes: Partial<Project> = {}): Project => ({
  id,
  name: id,
  document_count: 1,
  has_mapping: true,
  mapping_destroyed_at: null,
  ...changes,
});
const entry: MappingEntry = { placeholder: '[PERSON_1]', original_text: 'Anna Berg', pii_type: 'PERSON', occurrences: 1 };

const answer = (changes: object = {}) => ({
  json: { restored_text: 'Hallo Anna Berg, [IBAN_9]', replacements_made: 1, unmatched_placeholders: ['[IBAN_9]', '[EMAIL_4]'], exact_restore: false, ...changes },
});

let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
  useProjectStore.setState({ currentProject: project('p1'), hasActiveMapping: true });
  useAnonymizationStore.setState({ mapping: [], projectId: null });
  useUIStore.setState({ deanonymizePrefillText: null, activeTab: 'deanonymize' });
});

const view = () => render(<DeAnonymizeView DropArea={DropArea} FileButton={FileButton} />);
const field = () => screen.getByPlaceholderText(/Paste the LLM response/) as HTMLTextAreaElement;
const restoreButton = () => screen.getByRole('button', { name: 'De-Anonymize' }) as HTMLButtonElement;
const paste = (text: string) => fireEvent.change(field(), { target: { value: text } });

describe('what the tab shows', () => {
  it.each([
    {
      name: 'a destroyed mapping without an open result: the notice with its date',
      state: { currentProject: project('p1', { has_mapping: false, mapping_destroyed_at: '2026-03-04T10:00:00Z' }), hasActiveMapping: false },
      mapping: [],
      shows: /destroyed by choice on .*2026/,
    },
    { name: 'no mapping at all: the notice', state: { hasActiveMapping: false }, mapping: [], shows: 'No Mapping Available' },
  ])('$name', ({ state, mapping, shows }) => {
    useProjectStore.setState(state);
    useAnonymizationStore.setState({ mapping });
    view();
    expect(screen.getByText(shows)).toBeTruthy();
  });

  it.each([
    { name: 'the same project with a result still open', state: { currentProject: project('p1', { mapping_destroyed_at: '2026-03-04T10:00:00Z' }), hasActiveMapping: false }, mapping: [entry] },
    { name: 'an active mapping without an open result', state: { hasActiveMapping: true }, mapping: [] },
  ])('$name, before the backend told the count: the input', ({ state, mapping }) => {
    useProjectStore.setState(state);
    useAnonymizationStore.setState({ mapping });
    view();
    expect(field()).toBeTruthy();
  });
});

describe('the count of the entries the restore uses', () => {
  const MAPPING_ROUTE = 'GET /api/projects/p1/mapping';
  const entries = (count: number) => ({ json: { entry_count: count, entries: [] } });

  it('counts the project\'s whole mapping, not the open document\'s, and counts again when a document is anonymized', async () => {
    api.answer(MAPPING_ROUTE, entries(14), entries(16));
    useAnonymizationStore.setState({ mapping: [entry] });
    view();
    expect(await screen.findByText('Active mapping: 14 entities. Paste the LLM response below.')).toBeTruthy();
    act(() => useAnonymizationStore.setState({ mapping: [entry, { ...entry, placeholder: '[PERSON_2]' }] }));
    expect(await screen.findByText('Active mapping: 16 entities. Paste the LLM response below.')).toBeTruthy();
  });

  it('counts the project\'s entries while the open document has none of its own', async () => {
    api.answer(MAPPING_ROUTE, entries(2));
    useProjectStore.setState({ hasActiveMapping: false });
    view();
    expect(await screen.findByText('Active mapping: 2 entities. Paste the LLM response below.')).toBeTruthy();
  });

  it('shows the no-mapping notice when the project has no mapping, whatever the open document holds', async () => {
    api.answer(MAPPING_ROUTE, { status: 404, json: { error_code: 'MAPPING_NOT_FOUND', detail: 'The project has no mapping.' } });
    useAnonymizationStore.setState({ mapping: [entry] });
    view();
    expect(await screen.findByText('No Mapping Available')).toBeTruthy();
  });

  it('the no-mapping notice leads to the Anonymize tab', () => {
    useProjectStore.setState({ hasActiveMapping: false });
    view();
    fireEvent.click(screen.getByRole('button', { name: 'Go to Anonymize' }));
    expect(useUIStore.getState().activeTab).toBe('anonymize');
  });
});

describe('text restore', () => {
  it('shows the restored text beside the marked input, the count and the unmatched placeholders in order', async () => {
    api.answer(TEXT_ROUTE, answer());
    view();
    paste('Hallo [PERSON_1], [IBAN_9]');
    fireEvent.click(restoreButton());
    expect(await screen.findByText('1 pseudonym restored to original data.')).toBeTruthy();
    expect(api.sentTo(TEXT_ROUTE)[0].body).toEqual({ project_id: 'p1', text: 'Hallo [PERSON_1], [IBAN_9]' });
    expect(screen.getByText('2 unmatched placeholders')).toBeTruthy();
    expect(screen.getByText('[IBAN_9], [EMAIL_4]: not found in the mapping.')).toBeTruthy();
    expect(screen.getByTestId('deanonymize-restored').textContent).toBe('Hallo Anna Berg, [IBAN_9]');
    const marks = [...screen.getByTestId('deanonymize-input').querySelectorAll('mark')].map((mark) => mark.textContent);
    expect(marks).toEqual(['[PERSON_1]', '[IBAN_9]']);
    expect(screen.queryByText(/Restored exactly/)).toBeNull();
  });

  it.each([
    {
      name: 'every form the restore recognised, by the spans it answers (UTF-8 bytes of the input)',
      input: 'Grüße an PERSON_2 und [Person 3].',
      spans: [{ begin: 11, end: 19 }, { begin: 24, end: 34 }],
      marks: ['PERSON_2', '[Person 3]'],
    },
    { name: 'the bracketed exact forms when the answer names no spans', input: 'An [PERSON_1] und PERSON_2.', spans: undefined, marks: ['[PERSON_1]'] },
    {
      name: 'no span that cuts a character or overlaps the one before',
      input: 'ü PERSON_2',
      spans: [{ begin: 1, end: 2 }, { begin: 3, end: 11 }, { begin: 4, end: 6 }],
      marks: ['PERSON_2'],
    },
  ])('marks in the input $name', async ({ input, spans, marks }) => {
    api.answer(TEXT_ROUTE, answer({ placeholder_spans: spans, unmatched_placeholders: [] }));
    view();
    paste(input);
    fireEvent.click(restoreButton());
    await screen.findByTestId('deanonymize-input');
    const marked = [...screen.getByTestId('deanonymize-input').querySelectorAll('mark')].map((mark) => mark.textContent);
    expect(marked).toEqual(marks);
    expect(screen.getByTestId('deanonymize-input').textContent).toBe(input);
  });

  it('says when the restore was exact', async () => {
    api.answer(TEXT_ROUTE, answer({ exact_restore: true, unmatched_placeholders: [] }));
    view();
    paste('[PERSON_1]');
    fireEvent.click(restoreButton());
    expect(await screen.findByText(/Restored exactly from your reviewed document/)).toBeTruthy();
    expect(screen.queryByText(/unmatched placeholder/)).toBeNull();
  });

  it.each([
    { name: 'everything restored: green, no notice', restored: 6, left: [], outcome: 'restored', header: '6 pseudonyms restored to original data.', notice: null },
    {
      name: 'one left: amber header, the notice names it',
      restored: 5,
      left: ['[PERSON_9]'],
      outcome: 'partial',
      header: '5 pseudonyms restored to original data.',
      notice: ['1 unmatched placeholder', '[PERSON_9]: not found in the mapping.'],
    },
    {
      name: 'nothing restored, rewritten forms left as written',
      restored: 0,
      left: ['[person 9]', '\\[KUNDE\\_1\\]'],
      outcome: 'partial',
      header: '0 pseudonyms restored to original data.',
      notice: ['2 unmatched placeholders', '[person 9], \\[KUNDE\\_1\\]: not found in the mapping.'],
    },
  ])('header and notice follow the counts: $name', async ({ restored, left, outcome, header, notice }) => {
    api.answer(TEXT_ROUTE, answer({ replacements_made: restored, unmatched_placeholders: left }));
    view();
    paste('[person_2] [PERSON_9]');
    fireEvent.click(restoreButton());
    expect(await screen.findByText(header)).toBeTruthy();
    const shown = screen.getByTestId('deanonymize-header');
    expect(shown.dataset.outcome).toBe(outcome);
    expect(shown.className.includes('green')).toBe(outcome === 'restored');
    expect(shown.className.includes('amber')).toBe(outcome === 'partial');
    if (notice) {
      expect(screen.getByText(notice[0])).toBeTruthy();
      expect(screen.getByText(notice[1])).toBeTruthy();
    } else {
      expect(screen.queryByText(/unmatched placeholder/)).toBeNull();
    }
  });

  it.each(['', '  \n\t '])('keeps the button disabled for %j', (text) => {
    view();
    paste(text);
    expect(restoreButton().disabled).toBe(true);
  });

  it.each([
    { name: 'the backend detail', failure: { status: 404, json: { detail: 'The project does not exist.' } }, toast: 'The project does not exist.' },
    { name: 'the fallback of a refusal without detail', failure: { status: 500, body: 'oops' }, toast: 'Unknown error' },
  ])('a refused restore shows $name and keeps the input', async ({ failure, toast: text }) => {
    const error = vi.spyOn(toast, 'error');
    api.answer(TEXT_ROUTE, failure);
    view();
    paste('[PERSON_1]');
    fireEvent.click(restoreButton());
    await waitFor(() => expect(error).toHaveBeenCalledWith(text));
    expect(field().value).toBe('[PERSON_1]');
    expect(restoreButton().disabled).toBe(false);
  });
});

describe('lifecycle', () => {
  it('a project change drops the running restore; the paste text stays', async () => {
    const held = deferred<{ json: unknown }>();
    api.answer(TEXT_ROUTE, () => held.promise);
    view();
    paste('Hallo [PERSON_1]');
    fireEvent.click(restoreButton());
    expect(screen.getByText('Restoring...')).toBeTruthy();
    act(() => useProjectStore.setState({ currentProject: project('p2') }));
    held.resolve(answer());
    await act(async () => undefined);
    expect(screen.queryByText(/pseudonyms? restored/)).toBeNull();
    expect(field().value).toBe('Hallo [PERSON_1]');
    expect(restoreButton().disabled).toBe(false);
  });

  it('a prefill while a result is shown returns to the input in paste mode with the text', async () => {
    api.answer(FILE_ROUTE, { json: { ...answer().json, input_text: 'x', download: null, warnings: [] } });
    view();
    fireEvent.click(screen.getByRole('radio', { name: 'Open file' }));
    fireEvent.click(screen.getByRole('button', { name: 'drop a file' }));
    await screen.findByText(/pseudonyms? restored/);
    act(() => useUIStore.getState().prefillDeanonymize('Sample reply for [PERSON_1]'));
    expect(field().value).toBe('Sample reply for [PERSON_1]');
    expect(screen.getByRole('radio', { name: 'Paste text' }).getAttribute('aria-checked')).toBe('true');
    expect(useUIStore.getState().deanonymizePrefillText).toBeNull();
  });

  it('start over empties the field and keeps the mode', async () => {
    api.answer(TEXT_ROUTE, answer());
    view();
    paste('[PERSON_1]');
    fireEvent.click(restoreButton());
    fireEvent.click(await screen.findByRole('button', { name: 'Start over' }));
    expect(field().value).toBe('');
    expect(screen.getByRole('radio', { name: 'Paste text' }).getAttribute('aria-checked')).toBe('true');
  });

  it('text dropped on the file zone lands in the paste field without a restore', () => {
    view();
    fireEvent.click(screen.getByRole('radio', { name: 'Open file' }));
    fireEvent.click(screen.getByRole('button', { name: 'drop text' }));
    expect(field().value).toBe('dropped [PERSON_1]');
    expect(api.sent.filter((request) => request.method !== 'GET')).toEqual([]);
  });

  it('a newer restore aborts the older one; only its answer shows', async () => {
    const first = deferred<{ json: unknown }>();
    api.answer(FILE_ROUTE, () => first.promise, { json: { ...answer({ replacements_made: 7 }).json, input_text: 'x', download: null, warnings: [] } });
    view();
    fireEvent.click(screen.getByRole('radio', { name: 'Open file' }));
    fireEvent.click(screen.getByRole('button', { name: 'drop a file' }));
    fireEvent.click(screen.getByRole('button', { name: 'drop a file' }));
    expect(await screen.findByText('7 pseudonyms restored to original data.')).toBeTruthy();
  });
});

describe('file restore', () => {
  const fileAnswer = (changes: object) => ({
    json: { input_text: 'Hallo [PERSON_1]', restored_text: 'Hallo Anna Berg', replacements_made: 1, unmatched_placeholders: [], exact_restore: false, download: null, warnings: [], ...changes },
  });

  it('sends the file with allow_bracketless false and offers the restored file and the .txt', async () => {
    const host = installFakeHost({ pick_export_path: '/home/u/answer_restored.docx', write_export_file: '/home/u/answer_restored.docx' });
    const success = vi.spyOn(toast, 'success');
    api.answer(FILE_ROUTE, fileAnswer({ download: { file_base64: 'UEsDBA==', mime_type: 'application/x', filename: 'answer_restored.docx', format: 'docx' } }));
    view();
    fireEvent.click(screen.getByRole('radio', { name: 'Open file' }));
    fireEvent.click(screen.getByRole('button', { name: 'drop a file' }));
    await waitFor(() => expect(api.sentTo(FILE_ROUTE)).toHaveLength(1));
    const form = api.sentTo(FILE_ROUTE)[0].body as FormData;
    expect([form.get('project_id'), form.get('allow_bracketless'), (form.get('file') as File).name]).toEqual(['p1', 'false', 'answer.docx']);

    fireEvent.click(await screen.findByRole('button', { name: 'Restored .docx' }));
    await waitFor(() => expect(success).toHaveBeenCalledWith('Saved restored file'));
    expect(host.callsOf('pick_export_path')).toEqual([{ filename: 'answer_restored.docx' }]);
    // The restored file holds original values: readable by its owner only.
    expect(host.callsOf('write_export_file')).toEqual([{ path: '/home/u/answer_restored.docx', contentsBase64: 'UEsDBA==', ownerOnly: true }]);
  });

  it('without a restored file only the .txt save shows, always named restored_text.txt; a cancelled dialog says nothing', async () => {
    const host = installFakeHost({ pick_export_path: null });
    const success = vi.spyOn(toast, 'success');
    api.answer(FILE_ROUTE, fileAnswer({}));
    view();
    fireEvent.click(screen.getByRole('radio', { name: 'Open file' }));
    fireEvent.click(screen.getByRole('button', { name: 'drop a file' }));
    fireEvent.click(await screen.findByRole('button', { name: '.txt' }));
    await waitFor(() => expect(host.callsOf('pick_export_path')).toEqual([{ filename: 'restored_text.txt' }]));
    expect(screen.queryByRole('button', { name: /^Restored \./ })).toBeNull();
    expect(host.callsOf('write_export_file')).toEqual([]);
    expect(success).not.toHaveBeenCalled();
  });

  it('shows each warning: a known code with its parameters, an unknown one with the backend message', async () => {
    api.answer(
      FILE_ROUTE,
      fileAnswer({
        warnings: [
          { code: 'EMAIL_ATTACHMENT_UNREADABLE', message: 'backend text', params: { names: 'a.pdf, b.png' } },
          { code: 'SOMETHING_NEW', message: 'The backend says so.' },
          { code: 'PDF_DOWNGRADED_TO_TXT', message: 'x' },
        ],
      }),
    );
    view();
    fireEvent.click(screen.getByRole('radio', { name: 'Open file' }));
    fireEvent.click(screen.getByRole('button', { name: 'drop a file' }));
    const lines = (await screen.findAllByRole('alert'))[0].querySelectorAll('p');
    expect([...lines].map((line) => line.textContent)).toEqual([
      'Attachment(s) could not be read: a.pdf, b.png. They will be replaced by a placeholder file in the anonymized email.',
      'The backend says so.',
      "A PDF's layout can't be preserved when restoring originals (they're longer than the placeholders), so the restored text is provided as .txt instead.",
    ]);
  });
});
