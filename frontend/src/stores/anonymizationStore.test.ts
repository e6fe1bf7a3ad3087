import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { deferred, installFakeApi, type FakeAnswer, type FakeApi } from '../test-support/fakeApi';
import { useAnonymizationStore } from './anonymizationStore';

const toasts = vi.hoisted(() => ({ info: vi.fn(), success: vi.fn(), error: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

const ANONYMIZE = 'POST /api/documents/doc/anonymize';
const STORED = 'GET /api/documents/doc/anonymized';

const result = (text: string, extra: object = {}) => ({
  json: {
    anonymized_text: text,
    mapping: [{ placeholder: '[PERSON_1]', original_text: 'Anna', pii_type: 'PERSON', occurrences: 1 }],
    clusters: [],
    stats: { total_replacements: 1, unique_entities: 1, pii_types_found: ['PERSON'] },
    project_id: 'p1',
    ...extra,
  },
});

let api: FakeApi;
const store = () => useAnonymizationStore.getState();
const options = (enabledTypes?: string[], disabledLabels: string[] = []) => ({ enabledTypes, confidenceThreshold: 0.5, disabledLabels });

beforeEach(() => {
  api = installFakeApi();
  store().clearAnonymization();
});

describe('the anonymize request', () => {
  it.each([
    { name: 'enabled types given, no labels disabled', types: ['PERSON'], disabled: [], body: { enabled_types: ['PERSON'], confidence_threshold: 0.5 } },
    { name: 'an empty type list is sent as such', types: [], disabled: [], body: { enabled_types: [], confidence_threshold: 0.5 } },
    { name: 'no types given', types: undefined, disabled: ['Akte'], body: { confidence_threshold: 0.5, disabled_labels: ['Akte'] } },
  ])('$name', async ({ types, disabled, body }) => {
    api.answer(ANONYMIZE, result('[PERSON_1]'));
    await expect(store().anonymize('doc', options(types, disabled))).resolves.toBe('ok');
    expect(api.sentTo(ANONYMIZE).map((request) => request.body)).toEqual([body]);
    expect(store()).toMatchObject({ anonymizedText: '[PERSON_1]', projectId: 'p1', isAnonymizing: false, error: null });
    expect(store().mapping).toHaveLength(1);
  });
});

describe('the options a result was made with', () => {
  it.each([
    {
      name: 'the answer names them',
      extra: { options: { enabled_types: null, confidence_threshold: 0.4, disabled_labels: ['Akte'] } },
      kept: { enabledTypes: undefined, confidenceThreshold: 0.4, disabledLabels: ['Akte'] },
    },
    { name: 'the answer does not name them: the ones sent', extra: {}, kept: { enabledTypes: ['PERSON'], confidenceThreshold: 0.5, disabledLabels: [] } },
  ])('are kept with the result when $name', async ({ extra, kept }) => {
    api.answer(ANONYMIZE, result('[PERSON_1]', extra));
    await store().anonymize('doc', options(['PERSON']));
    expect(store().options).toEqual(kept);
  });
});

describe('outcomes', () => {
  it('a failed anonymize keeps the previous result and records the error', async () => {
    api.answer(ANONYMIZE, result('first'), { status: 500, json: { detail: 'engine down' } });
    await store().anonymize('doc', options(['PERSON']));
    await expect(store().anonymize('doc', options(['PERSON']))).resolves.toBe('error');
    expect(store()).toMatchObject({ anonymizedText: 'first', error: 'engine down', isAnonymizing: false });
  });

  it.each([
    { name: 'stale for a document changed since', answer: { status: 409, json: { detail: 'x', error_code: 'ANONYMIZATION_STALE' } }, outcome: 'stale' },
    { name: 'unavailable for any other refusal', answer: { status: 404, json: { detail: 'x', error_code: 'MAPPING_NOT_FOUND' } }, outcome: 'unavailable' },
    { name: 'unavailable when the backend cannot be reached', answer: null, outcome: 'unavailable' },
  ])('a failed load answers $name and leaves the store empty', async ({ answer, outcome }) => {
    if (answer) api.answer(STORED, answer);
    await expect(store().loadAnonymized('doc')).resolves.toBe(outcome);
    expect(store()).toMatchObject({ anonymizedText: null, isAnonymizing: false, error: null });
  });

  it('a load whose result could not take a renamed label yet tells the user', async () => {
    api.answer(STORED, result('[PERSON_1]', { warnings: ['RENAME_CONVERGENCE_FAILED'] }));
    await expect(store().loadAnonymized('doc')).resolves.toBe('ok');
    expect(toasts.info).toHaveBeenCalledWith(
      "A renamed label couldn't be applied to this document yet. The shown version is unchanged and still restores.",
    );
  });

  it('an anonymize started during a load cancels the load; only its result is kept', async () => {
    const load = deferred<FakeAnswer>();
    api.answer(STORED, () => load.promise);
    api.answer(ANONYMIZE, result('fresh'));
    const loading = store().loadAnonymized('doc');
    await expect(store().anonymize('doc', options(['PERSON']))).resolves.toBe('ok');
    load.resolve(result('old'));
    await expect(loading).resolves.toBe('cancelled');
    expect(store().anonymizedText).toBe('fresh');
  });

  it('clearing during an anonymize drops its answer', async () => {
    const held = deferred<FakeAnswer>();
    api.answer(ANONYMIZE, () => held.promise);
    const running = store().anonymize('doc', options(['PERSON']));
    store().clearAnonymization();
    held.resolve(result('late'));
    await expect(running).resolves.toBe('cancelled');
    expect(store()).toMatchObject({ anonymizedText: null, isAnonymizing: false });
  });
});
