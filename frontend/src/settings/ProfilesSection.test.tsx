import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as desktopServices from '../platform/desktopServices';
import { useAnchoredProfileStore } from '../profiles/anchoredProfileStore';
import { useSettingsStore } from '../stores/settingsStore';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { chooseOption, installMenuEnvironment, listValues, openList, openMenu } from '../test-support/menuTestKit';
import { settingsRecord } from '../test-support/settingsRecord';
import { ProfilesSection } from './ProfilesSection';

const rule = (id: string, enabled: boolean) => ({ id, term: id, kind: 'always_flag', enabled });
// The setup the settings store holds when each test starts.
const currentSetup = {
  pii_types: ['PERSON', 'EMAIL'],
  threshold: 0.6,
  detection_language: 'de',
  detection_depth: 'fast',
  public_authorities_are_pii: true,
};
// "Akte" as saved earlier: it differs from the current setup in its threshold.
const akte = { id: 'p1', name: 'Akte', ...currentSetup, threshold: 0.4, rule_ids: ['r1'] };

let backend: FakeBackend;
let success: ReturnType<typeof vi.spyOn>;
let info: ReturnType<typeof vi.spyOn>;
let error: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  installMenuEnvironment();
  backend = installFakeBackend();
  backend.on('GET /api/profiles', jsonAnswer({ profiles: [akte] }));
  backend.on('GET /api/rules', jsonAnswer({ rules: [rule('r1', true), rule('r2', false)] }));
  useSettingsStore.setState({
    isLoaded: true,
    defaultPiiTypes: currentSetup.pii_types,
    defaultThreshold: currentSetup.threshold,
    detectionLanguage: currentSetup.detection_language,
    detectionDepth: currentSetup.detection_depth,
    publicAuthoritiesArePii: currentSetup.public_authorities_are_pii,
  } as never);
  useAnchoredProfileStore.setState({ anchoredId: null });
  success = vi.spyOn(toast, 'success');
  info = vi.spyOn(toast, 'info');
  error = vi.spyOn(toast, 'error');
});

const select = () => screen.getByRole('combobox', { name: 'Detection profiles' });

/** Reads the drop-down's list: the values of its rows and the chosen one. It is opened to be read and closed again. */
function readList(): { values: string[]; chosen: string | null } {
  const list = openList(select());
  const values = listValues();
  const chosen = list.querySelector('[role="option"][data-state="checked"]')?.getAttribute('data-value') ?? null;
  fireEvent.keyDown(list, { key: 'Escape' });
  return { values, chosen };
}

async function renderSection() {
  render(<ProfilesSection />);
  await waitFor(() => expect(readList().values).toContain('p1'));
}

async function chooseAction(name: string) {
  openMenu(screen.getByRole('button', { name: 'Profile actions' }));
  const item = within(await screen.findByRole('menu')).getByRole('menuitem', { name });
  await act(async () => {
    fireEvent.click(item);
  });
}

describe('saving the current setup as a profile', () => {
  it('sends the whole setup with the rules enabled now, anchors the new profile and says so', async () => {
    backend.on('POST /api/profiles', jsonAnswer({ id: 'p9', name: 'Mandate' }, 201));
    await renderSection();
    // The rules are read afresh when the setup is captured: r2 was switched on meanwhile.
    backend.on('GET /api/rules', jsonAnswer({ rules: [rule('r1', true), rule('r2', true)] }));
    fireEvent.click(screen.getByRole('button', { name: 'Save as new' }));
    const dialog = await screen.findByRole('dialog', { name: 'Save current setup as a profile' });
    fireEvent.change(within(dialog).getByLabelText('Name'), { target: { value: '  Mandate ' } });
    await act(async () => {
      fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(backend.sentTo('POST /api/profiles').map((request) => request.body)).toEqual([
      { name: 'Mandate', ...currentSetup, rule_ids: ['r1', 'r2'] },
    ]);
    expect(success).toHaveBeenCalledWith('Saved as "Mandate".');
    expect(useAnchoredProfileStore.getState().anchoredId).toBe('p9');
  });

  it('keeps the dialog open with the reason when the name is taken', async () => {
    backend.on('POST /api/profiles', jsonAnswer({ error_code: 'PROFILE_NAME_CONFLICT', detail: 'taken' }, 409));
    await renderSection();
    fireEvent.click(screen.getByRole('button', { name: 'Save as new' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('Name'), { target: { value: 'Akte' } });
    await act(async () => {
      fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    });
    await waitFor(() => expect(error).toHaveBeenCalledWith('A profile with this name already exists.'));
    expect(screen.getByRole('dialog')).toBe(dialog);
    expect(success).not.toHaveBeenCalled();
    expect(useAnchoredProfileStore.getState().anchoredId).toBeNull();
  });
});

describe('the anchored profile', () => {
  it('shows a changed setup as the profile modified and updates the profile with it', async () => {
    useAnchoredProfileStore.setState({ anchoredId: 'p1' });
    backend.on('PATCH /api/profiles/p1', jsonAnswer({ ...akte, ...currentSetup }));
    await renderSection();
    expect(readList().chosen).toBe('p1');
    expect(select().textContent).toBe('Akte · modified');
    await chooseAction('Update "Akte" with current settings');
    await waitFor(() => expect(success).toHaveBeenCalledWith('"Akte" updated.'));
    expect(backend.sentTo('PATCH /api/profiles/p1').map((request) => request.body)).toEqual([
      { name: 'Akte', ...currentSetup, rule_ids: ['r1'] },
    ]);
  });

  it('shows a setup changed after a preset as that preset modified, with no profile to update', async () => {
    useAnchoredProfileStore.setState({ anchoredId: 'preset:hr' });
    await renderSection();
    expect(readList().chosen).toBe('preset:hr');
    expect(select().textContent).toBe('HR · modified');
    openMenu(screen.getByRole('button', { name: 'Profile actions' }));
    const item = within(await screen.findByRole('menu')).getByRole('menuitem', { name: /^Update/ });
    expect(item.getAttribute('aria-disabled')).toBe('true');
  });

  it('offers no update while the setup equals the profile', async () => {
    useAnchoredProfileStore.setState({ anchoredId: 'p1' });
    backend.on('GET /api/profiles', jsonAnswer({ profiles: [{ ...akte, ...currentSetup }] }));
    await renderSection();
    expect(readList().chosen).toBe('p1');
    expect(select().textContent).toBe('Akte');
    openMenu(screen.getByRole('button', { name: 'Profile actions' }));
    const item = within(await screen.findByRole('menu')).getByRole('menuitem', { name: 'Update "Akte" with current settings' });
    expect(item.getAttribute('aria-disabled')).toBe('true');
  });

  it.each([
    { confirmed: false, deletes: 0 },
    { confirmed: true, deletes: 1 },
  ])('is deleted only after the confirmation (confirmed: $confirmed), without a success notice', async ({ confirmed, deletes }) => {
    const confirm = vi.spyOn(desktopServices, 'showConfirmation').mockResolvedValue(confirmed);
    useAnchoredProfileStore.setState({ anchoredId: 'p1' });
    backend.on('DELETE /api/profiles/p1', jsonAnswer({}));
    await renderSection();
    if (confirmed) backend.on('GET /api/profiles', jsonAnswer({ profiles: [] }));
    await chooseAction('Delete');
    expect(confirm).toHaveBeenCalledWith('Delete the profile "Akte"? Documents and rules are not affected.');
    await waitFor(() => expect(backend.sentTo('DELETE /api/profiles/p1')).toHaveLength(deletes));
    await waitFor(() => expect(useAnchoredProfileStore.getState().anchoredId).toBe(confirmed ? null : 'p1'));
    if (confirmed) await waitFor(() => expect(readList().values).not.toContain('p1'));
    expect(success).not.toHaveBeenCalled();
  });

  it('is left alone by the menu when none is anchored', async () => {
    await renderSection();
    openMenu(screen.getByRole('button', { name: 'Profile actions' }));
    const items = within(await screen.findByRole('menu')).getAllByRole('menuitem');
    expect(items.map((item) => item.getAttribute('aria-disabled'))).toEqual(['true', 'true', 'true']);
  });
});

describe('applying a profile or a preset', () => {
  it.each([
    { missing: ['r7'], notice: '1 rule in this profile no longer exists and was skipped.' },
    { missing: ['r7', 'r8'], notice: '2 rules in this profile no longer exist and were skipped.' },
  ])('tells how many rules of the profile no longer exist: $notice', async ({ missing, notice }) => {
    backend.on('POST /api/profiles/p1/apply', jsonAnswer({ missing_rule_ids: missing }));
    backend.on(
      'GET /api/settings',
      jsonAnswer(settingsRecord({ default_pii_types: akte.pii_types, default_threshold: '0.4', detection_language: 'de', detection_depth: 'fast', public_authorities_are_pii: true })),
    );
    await renderSection();
    chooseOption(select(), 'p1');
    await waitFor(() => expect(success).toHaveBeenCalledWith('"Akte" applied.'));
    expect(info).toHaveBeenCalledWith(notice);
    expect(useAnchoredProfileStore.getState().anchoredId).toBe('p1');
    expect(useSettingsStore.getState().defaultThreshold).toBe(0.4);
  });

  it('tells nothing more when every rule of the profile is there', async () => {
    backend.on('POST /api/profiles/p1/apply', jsonAnswer({ missing_rule_ids: [] }));
    backend.on('GET /api/settings', jsonAnswer(settingsRecord()));
    await renderSection();
    chooseOption(select(), 'p1');
    await waitFor(() => expect(success).toHaveBeenCalledWith('"Akte" applied.'));
    expect(info).not.toHaveBeenCalled();
  });

  it.each([
    { disabled: 1, notice: '1 rule switched off. Presets carry no rules.' },
    { disabled: 3, notice: '3 rules switched off. Presets carry no rules.' },
    { disabled: 0, notice: null },
  ])('a preset that switched $disabled rules off says so and takes the anchor from the profile', async ({ disabled, notice }) => {
    useAnchoredProfileStore.setState({ anchoredId: 'p1' });
    backend.on('POST /api/profiles/apply-preset', jsonAnswer({ rules_disabled: disabled }));
    backend.on('GET /api/settings', jsonAnswer(settingsRecord()));
    await renderSection();
    chooseOption(select(), 'preset:legal');
    await waitFor(() => expect(success).toHaveBeenCalledWith('"Legal" applied.'));
    if (notice) expect(info).toHaveBeenCalledWith(notice);
    else expect(info).not.toHaveBeenCalled();
    expect(useAnchoredProfileStore.getState().anchoredId).toBe('preset:legal');
    expect(backend.sentTo('POST /api/profiles/apply-preset')[0].body).toMatchObject({ threshold: 0.5, detection_language: 'both' });
  });

  it('a refused application shows the error and anchors nothing', async () => {
    backend.on('POST /api/profiles/p1/apply', jsonAnswer({ error_code: 'INTERNAL', detail: 'x' }, 500));
    await renderSection();
    chooseOption(select(), 'p1');
    await waitFor(() => expect(error).toHaveBeenCalledWith('Error'));
    expect(success).not.toHaveBeenCalled();
    expect(useAnchoredProfileStore.getState().anchoredId).toBeNull();
  });
});
