import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Project } from '../api/records';
import * as desktopServices from '../platform/desktopServices';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { useEntityLabelStore } from '../stores/entityLabelStore';
import { useProjectStore } from '../stores/projectStore';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { MappingSection } from './MappingSection';
import { chooseOption, installMenuEnvironment } from '../test-support/menuTestKit';

const project: Project = { id: 'p1', name: 'Akte Nord', document_count: 2, has_mapping: true, mapping_destroyed_at: null };
const destroyedProject: Project = { ...project, has_mapping: false, mapping_destroyed_at: '2026-03-02T10:00:00Z' };
const other: Project = { id: 'p2', name: 'Akte Süd', document_count: 1, has_mapping: true, mapping_destroyed_at: null };
const DESTROY = 'POST /api/projects/p1/mapping/destroy';

let backend: FakeBackend;
let confirm: ReturnType<typeof vi.fn<(message: string) => Promise<boolean>>>;

beforeEach(() => {
  installMenuEnvironment();
  backend = installFakeBackend();
  backend.on('GET /api/projects', jsonAnswer([project]));
  backend.on('GET /api/projects/p1/mapping', jsonAnswer({ entry_count: 3 }));
  confirm = vi.fn(async () => true);
  vi.spyOn(desktopServices, 'showConfirmation').mockImplementation(confirm);
  useProjectStore.setState({ projects: [project], currentProject: project, hasActiveMapping: true });
  // A result and a label of the open project.
  useAnonymizationStore.setState({
    anonymizedText: 'Sehr geehrter [PERSON_1]',
    mapping: [{ placeholder: '[PERSON_1]', original: 'Jörg Müller', pii_type: 'PERSON' }],
    projectId: 'p1',
  } as never);
  useEntityLabelStore.setState({
    projectId: 'p1',
    overrides: [{ id: 'o1', pii_type: 'PERSON', surface: 'Jörg Müller', label: 'Mandant' }],
  });
});

// Opens the dialog from the section and types the project name.
async function openAndType(name = project.name) {
  render(<MappingSection />);
  fireEvent.click(await screen.findByRole('button', { name: 'Destroy mapping' }));
  const dialog = await screen.findByRole('dialog');
  expect(await screen.findByText('3 mapping entries will be destroyed.')).toBeTruthy();
  fireEvent.change(screen.getByPlaceholderText(project.name), { target: { value: name } });
  return dialog;
}

const destroyButton = (dialog: HTMLElement) =>
  [...dialog.querySelectorAll('button')].find((button) => button.textContent === 'Destroy mapping') as HTMLButtonElement;

describe('destroying a mapping in the page', () => {
  it('asks for the exact name, then natively; a refused confirmation sends nothing and keeps everything', async () => {
    confirm.mockResolvedValue(false);
    const dialog = await openAndType('Akte');
    expect(destroyButton(dialog).disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText(project.name), { target: { value: '  Akte Nord ' } });
    expect(destroyButton(dialog).disabled).toBe(false);
    await act(async () => {
      fireEvent.click(destroyButton(dialog));
    });
    // The refusal is the confirmation's answer: once it is in, nothing more follows.
    expect(confirm).toHaveBeenCalledWith('Really destroy the mapping of “Akte Nord” irreversibly? De-anonymization will be permanently impossible.');
    expect(backend.sentTo(DESTROY)).toEqual([]);
    expect(screen.getByRole('dialog')).toBe(dialog);
    expect(useAnonymizationStore.getState().anonymizedText).toBe('Sehr geehrter [PERSON_1]');
    expect(useEntityLabelStore.getState().overrides).toHaveLength(1);
    expect(useProjectStore.getState().hasActiveMapping).toBe(true);
  });

  it('clears the open project’s result and labels and shows the summary with the certificate', async () => {
    const success = vi.spyOn(toast, 'success');
    backend.on(DESTROY, jsonAnswer({ placeholders_destroyed: 3, affected_documents: 2 }));
    const dialog = await openAndType();
    backend.on('GET /api/projects', jsonAnswer([destroyedProject]));
    fireEvent.click(destroyButton(dialog));
    expect(await screen.findByText('Mapping destroyed')).toBeTruthy();
    expect(backend.sentTo(DESTROY)).toHaveLength(1);
    expect(success).toHaveBeenCalledWith('Mapping destroyed: 3 entries irreversibly deleted.');
    expect(screen.getByText('3 entries were irreversibly deleted; 2 anonymized documents are now truly anonymized.')).toBeTruthy();
    expect(screen.getAllByRole('button', { name: 'Destruction certificate (PDF)' }).length).toBeGreaterThan(0);
    expect(useAnonymizationStore.getState()).toMatchObject({ anonymizedText: null, mapping: [], projectId: null });
    expect(useEntityLabelStore.getState()).toMatchObject({ projectId: null, overrides: [] });
    expect(useProjectStore.getState().hasActiveMapping).toBe(false);
    // The list is read again: the section now shows the destruction.
    await waitFor(() => expect(useProjectStore.getState().projects).toEqual([destroyedProject]));
  });

  it('leaves the result and labels of the open project alone when another project’s mapping is destroyed', async () => {
    useProjectStore.setState({ projects: [project, other], currentProject: other });
    backend.on('GET /api/projects', jsonAnswer([project, other]));
    backend.on(DESTROY, jsonAnswer({ placeholders_destroyed: 3, affected_documents: 2 }));
    render(<MappingSection />);
    chooseOption(await screen.findByRole('combobox'), 'p1');
    fireEvent.click(screen.getByRole('button', { name: 'Destroy mapping' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(screen.getByPlaceholderText(project.name), { target: { value: project.name } });
    fireEvent.click(destroyButton(dialog));
    expect(await screen.findByText('Mapping destroyed')).toBeTruthy();
    expect(useAnonymizationStore.getState().anonymizedText).toBe('Sehr geehrter [PERSON_1]');
    expect(useEntityLabelStore.getState().overrides).toHaveLength(1);
  });

  it('MAPPING_NOT_FOUND on destroying shows its notice, closes and reads the list again', async () => {
    const info = vi.spyOn(toast, 'info');
    const error = vi.spyOn(toast, 'error');
    backend.on(DESTROY, jsonAnswer({ error_code: 'MAPPING_NOT_FOUND', detail: 'no mapping' }, 404));
    const dialog = await openAndType();
    const listsBefore = backend.sentTo('GET /api/projects').length;
    fireEvent.click(destroyButton(dialog));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(info).toHaveBeenCalledWith('There is no mapping to destroy for this project.');
    expect(error).not.toHaveBeenCalled();
    await waitFor(() => expect(backend.sentTo('GET /api/projects').length).toBe(listsBefore + 1));
    expect(useAnonymizationStore.getState().anonymizedText).toBe('Sehr geehrter [PERSON_1]');
  });

  it('MAPPING_NOT_FOUND on opening shows the same notice and closes before anything can be destroyed', async () => {
    const info = vi.spyOn(toast, 'info');
    backend.on('GET /api/projects/p1/mapping', jsonAnswer({ error_code: 'MAPPING_NOT_FOUND', detail: 'no mapping' }, 404));
    render(<MappingSection />);
    fireEvent.click(await screen.findByRole('button', { name: 'Destroy mapping' }));
    await waitFor(() => expect(info).toHaveBeenCalledWith('There is no mapping to destroy for this project.'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(confirm).not.toHaveBeenCalled();
    expect(backend.sentTo(DESTROY)).toEqual([]);
  });
});
