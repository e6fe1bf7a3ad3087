import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import type { MappingEntry } from '../api/records';
import { i18n } from '../i18n/i18n';
import { installFakeApi, type FakeApi } from '../test-support/fakeApi';
import { resetLabel, saveLabel, type Reanonymize } from './labelChange';
import { useEntityLabelStore } from '../stores/entityLabelStore';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

const LABELS = 'PUT /api/projects/p1/entity-labels';
const removal = (id: string) => `DELETE /api/projects/p1/entity-labels/${id}`;
const anna: MappingEntry = { placeholder: '[PERSON_1]', original_text: 'Anna Roth', pii_type: 'PERSON', occurrences: 2 };
const stored = (id: string, label: string) => ({ json: { id, pii_type: 'PERSON', surface: 'Anna Roth', label } });
const t = i18n.getFixedT('en');

let api: FakeApi;
const labels = () => useEntityLabelStore.getState();
const context = (onReanonymize: Reanonymize) => ({ projectId: 'p1', entry: anna, onReanonymize, t });
const messages = (kind: 'success' | 'error') => toasts[kind].mock.calls.map((call) => call[0]);

beforeEach(() => {
  api = installFakeApi();
  useEntityLabelStore.setState({ projectId: 'p1', overrides: [], applying: false });
});

describe('saving a label', () => {
  it('stores the trimmed label as typed, closes the form and names the new placeholder', async () => {
    api.answer(LABELS, stored('o1', 'mandant'));
    const onStored = vi.fn();
    const reanonymize = vi.fn(async () => [{ ...anna, superseded_by: '[MANDANT_1]' }, { ...anna, placeholder: '[MANDANT_1]' }]);
    await expect(saveLabel(context(reanonymize), '  mandant ', onStored)).resolves.toBe(true);
    expect(api.sentTo(LABELS).map((request) => request.body)).toEqual([{ pii_type: 'PERSON', surface: 'Anna Roth', label: 'mandant' }]);
    expect(onStored).toHaveBeenCalledOnce();
    expect(messages('success')).toEqual(['[MANDANT_1] replaced [PERSON_1]']);
    expect(labels()).toMatchObject({ applying: false, overrides: [{ id: 'o1', label: 'mandant' }] });
  });

  it('says the label was saved when the placeholder stays', async () => {
    api.answer(LABELS, stored('o1', 'PERSON_X'));
    await saveLabel(context(async () => [anna]), 'PERSON_X', () => undefined);
    expect(messages('success')).toEqual(['Placeholder label saved.']);
  });

  it('says nothing when the re-anonymization was overtaken', async () => {
    api.answer(LABELS, stored('o1', 'KUNDE'));
    await saveLabel(context(async () => null), 'KUNDE', () => undefined);
    expect(toasts.success).not.toHaveBeenCalled();
    expect(toasts.error).not.toHaveBeenCalled();
  });

  it('keeps the form open and changes nothing when the backend refuses the label', async () => {
    api.answer(LABELS, { status: 422, json: { detail: 'label_reserved', error_code: 'ENTITY_LABEL_INVALID' } });
    const onStored = vi.fn();
    const reanonymize = vi.fn();
    await expect(saveLabel(context(reanonymize), 'PERSON', onStored)).resolves.toBe(false);
    expect(onStored).not.toHaveBeenCalled();
    expect(reanonymize).not.toHaveBeenCalled();
    expect(messages('error')).toEqual(['That label is a built-in type name — choose a different one.']);
    expect(labels().applying).toBe(false);
  });

  it.each(['', '   '])('refuses the blank label %j without a request', async (text) => {
    await expect(saveLabel(context(vi.fn()), text, vi.fn())).resolves.toBe(false);
    expect(api.sent).toEqual([]);
  });

  it('starts nothing while another label change is applying', async () => {
    useEntityLabelStore.setState({ applying: true });
    await expect(saveLabel(context(vi.fn()), 'KUNDE', vi.fn())).resolves.toBe(false);
    expect(api.sent).toEqual([]);
  });

  it('removes a new override again when the re-anonymization fails', async () => {
    api.answer(LABELS, stored('o1', 'KUNDE'));
    api.answer(removal('o1'), { json: {} });
    await saveLabel(context(async () => Promise.reject(new Error('reanonymize_error'))), 'KUNDE', () => undefined);
    expect(api.sentTo(removal('o1'))).toHaveLength(1);
    expect(labels().overrides).toEqual([]);
    expect(messages('error')).toEqual(["The rename couldn't be applied, so it was undone. Nothing has changed."]);
  });

  it('puts the previous label back when the re-anonymization fails, and says so when that fails too', async () => {
    useEntityLabelStore.setState({ overrides: [{ id: 'o1', pii_type: 'PERSON', surface: 'anna roth', label: 'ALT' }] });
    api.answer(LABELS, stored('o1', 'NEU'), { status: 500, json: { detail: 'down' } });
    await saveLabel(context(async () => Promise.reject(new Error('reanonymize_error'))), 'NEU', () => undefined);
    expect(api.sentTo(LABELS).map((request) => (request.body as { label: string }).label)).toEqual(['NEU', 'ALT']);
    expect(messages('error')).toEqual([
      "The change couldn't be applied to this document right now. It is saved, and the document will match it the next time it is opened.",
    ]);
  });
});

describe('resetting a label', () => {
  beforeEach(() => {
    useEntityLabelStore.setState({ overrides: [{ id: 'o9', pii_type: 'PERSON', surface: 'ANNA ROTH', label: 'MANDANT' }] });
  });

  it('removes the override and applies the default label again', async () => {
    api.answer(removal('o9'), { json: {} });
    await resetLabel(context(async () => [{ ...anna, placeholder: '[PERSON_4]' }]));
    expect(labels().overrides).toEqual([]);
    expect(messages('success')).toEqual(['[PERSON_4] replaced [PERSON_1]']);
  });

  it('restores the removed label when the re-anonymization fails', async () => {
    api.answer(removal('o9'), { json: {} });
    api.answer(LABELS, { json: { id: 'o10', pii_type: 'PERSON', surface: 'Anna Roth', label: 'MANDANT' } });
    await resetLabel(context(async () => Promise.reject(new Error('reanonymize_error'))));
    expect(api.sentTo(LABELS).map((request) => request.body)).toEqual([{ pii_type: 'PERSON', surface: 'Anna Roth', label: 'MANDANT' }]);
    expect(labels().overrides.map((override) => override.label)).toEqual(['MANDANT']);
  });
});

describe('the label store', () => {
  it('holds an empty list after a failed load of a project it did not hold, and the project id', async () => {
    useEntityLabelStore.setState({ projectId: 'p1', overrides: [{ id: 'o', pii_type: 'PERSON', surface: 'a', label: 'AB' }] });
    await labels().load('p2');
    expect(labels()).toMatchObject({ projectId: 'p2', overrides: [], isLoading: false });
  });

  it('keeps its list after a failed load of the project it holds', async () => {
    useEntityLabelStore.setState({ overrides: [{ id: 'o', pii_type: 'PERSON', surface: 'a', label: 'AB' }] });
    await labels().load('p1');
    expect(labels().overrides).toHaveLength(1);
  });

  it('replaces the list by the single new override after an upsert for another project', async () => {
    useEntityLabelStore.setState({ overrides: [{ id: 'o', pii_type: 'PERSON', surface: 'a', label: 'AB' }] });
    api.answer('PUT /api/projects/p2/entity-labels', { json: { id: 'n', pii_type: 'EMAIL', surface: 'x@y', label: 'POST' } });
    await labels().upsert('p2', { pii_type: 'EMAIL', surface: 'x@y', label: 'POST' });
    expect(labels()).toMatchObject({ projectId: 'p2', overrides: [{ id: 'n' }] });
  });

  it('takes overrides and limit from a successful load', async () => {
    api.answer('GET /api/projects/p3/entity-labels', { json: { overrides: [{ id: 'a', pii_type: 'PERSON', surface: 's', label: 'XY' }], limit: 50 } });
    await labels().load('p3');
    expect(labels()).toMatchObject({ projectId: 'p3', limit: 50, overrides: [{ id: 'a' }] });
  });
});
