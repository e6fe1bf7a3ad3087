import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import type { MappingEntry } from '../api/records';
import { useProjectStore } from '../stores/projectStore';
import { installFakeApi, type FakeApi } from '../test-support/fakeApi';
import { MappingPanel } from './MappingPanel';
import { useEntityLabelStore } from '../stores/entityLabelStore';

const LIST = 'GET /api/projects/p1/entity-labels';
const entry = (placeholder: string, original_text: string, extra: Partial<MappingEntry> = {}): MappingEntry => ({
  placeholder,
  original_text,
  pii_type: 'PERSON',
  occurrences: 1,
  ...extra,
});

let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
  useEntityLabelStore.setState({ projectId: null, overrides: [], applying: false });
  useAnonymizationStore.setState({ projectId: 'p1' });
  useProjectStore.setState({ currentProject: { id: 'p1', name: 'Akte', document_count: 1, has_mapping: true, mapping_destroyed_at: null } });
});

const renderPanel = (mapping: MappingEntry[], onReanonymize = vi.fn(async () => null)) =>
  render(<MappingPanel mapping={mapping} stats={null} onReanonymize={onReanonymize} />);

describe('MappingPanel', () => {
  it('loads the result project’s labels once, even when that load fails', async () => {
    renderPanel([entry('[PERSON_1]', 'Anna')]);
    await vi.waitFor(() => expect(useEntityLabelStore.getState().projectId).toBe('p1'));
    await act(async () => undefined);
    expect(api.sentTo(LIST)).toHaveLength(1);
  });

  it('shows active entries with their occurrences and what they superseded, not the superseded ones', () => {
    api.answer(LIST, { json: { overrides: [], limit: 200 } });
    renderPanel([
      entry('[PERSON_1]', 'Anna', { superseded_by: '[MANDANT_1]' }),
      entry('[MANDANT_1]', 'Anna', { occurrences: 3 }),
    ]);
    expect(screen.getByText('1 entry')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Rename the placeholder for Anna' })?.textContent).toBe('[MANDANT_1]');
    expect(screen.getByText('(3x)')).toBeTruthy();
    expect(screen.getByText('was [PERSON_1]')).toBeTruthy();
  });

  it('disables the mapping export while the mapping list is empty', () => {
    api.answer(LIST, { json: { overrides: [], limit: 200 } });
    renderPanel([]);
    expect(screen.getByText('No mappings generated yet.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Export' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('opens the rename form with the override’s label, limits it to 24 characters and sends it as typed', async () => {
    api.answer(LIST, { json: { overrides: [{ id: 'o1', pii_type: 'PERSON', surface: 'anna', label: 'KUNDE' }], limit: 200 } });
    api.answer('PUT /api/projects/p1/entity-labels', { json: { id: 'o1', pii_type: 'PERSON', surface: 'Anna', label: 'mandant' } });
    renderPanel([entry('[KUNDE_1]', 'Anna')]);
    await vi.waitFor(() => expect(useEntityLabelStore.getState().overrides).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: 'Rename the placeholder for Anna' }));
    const field = screen.getByRole('textbox', { name: 'New placeholder label for Anna' }) as HTMLInputElement;
    expect(field.value).toBe('KUNDE');
    expect(field.maxLength).toBe(24);
    fireEvent.change(field, { target: { value: '   ' } });
    expect((screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(field, { target: { value: 'mandant' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await vi.waitFor(() => expect(screen.queryByRole('textbox')).toBeNull());
    expect(api.sentTo('PUT /api/projects/p1/entity-labels')[0].body).toMatchObject({ label: 'mandant' });
  });

  it('closes the form on Escape without saving', () => {
    api.answer(LIST, { json: { overrides: [], limit: 200 } });
    renderPanel([entry('[PERSON_1]', 'Anna', { label: 'PERSON' })]);
    fireEvent.click(screen.getByRole('button', { name: 'Rename the placeholder for Anna' }));
    fireEvent.keyDown(screen.getByRole('textbox'), { key: 'Escape' });
    expect(screen.queryByRole('textbox')).toBeNull();
    expect(api.sent.filter((request) => request.method !== 'GET')).toEqual([]);
  });

  it('removes the reset button once the last override was reset', async () => {
    api.answer(LIST, { json: { overrides: [{ id: 'o1', pii_type: 'PERSON', surface: 'Anna', label: 'MANDANT' }], limit: 200 } });
    api.answer('DELETE /api/projects/p1/entity-labels/o1', { json: {} });
    renderPanel([entry('[MANDANT_1]', 'Anna')]);
    const reset = await screen.findByRole('button', { name: 'Use the default placeholder label for Anna again' });
    fireEvent.click(reset);
    await vi.waitFor(() => expect(screen.queryByRole('button', { name: /default placeholder label/ })).toBeNull());
  });
});
