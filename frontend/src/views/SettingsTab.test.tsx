import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Project } from '../api/records';
import { i18n } from '../i18n/i18n';
import { useProjectStore } from '../stores/projectStore';
import { useSettingsStore } from '../stores/settingsStore';
import { installFakeBackend, jsonAnswer } from '../test-support/fakeBackend';
import { KeyRecoveryNotice } from '../workspace/KeyRecoveryNotice';
import { SettingsTab } from './SettingsTab';
import { ALL_PII_TYPES } from '../detection/piiTypes';

// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries({ success: vi.fn(), error: vi.fn(), info: vi.fn() })) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
const project: Project = { id: 'p1', name: 'Akte', has_mapping: true, mapping_destroyed_at: null } as Project;

beforeEach(async () => {
  await i18n.changeLanguage('en');
  const backend = installFakeBackend();
  backend.on('GET /api/security/status', jsonAnswer({ has_key: true, key_recovery_needed: true }));
  backend.on('GET /api/crash-reports/status', jsonAnswer({ queued_count: 0 }));
  useSettingsStore.setState({ isLoaded: true, crashReportingAvailable: false });
  useProjectStore.setState({ projects: [], currentProject: null });
});

async function openPrivacyGroup() {
  render(<SettingsTab />);
  fireEvent.click(screen.getByRole('button', { name: 'Data & Privacy' }));
  await settle();
}

describe('the Data & Privacy group of the settings page', () => {
  it.each([
    { projects: [], crash: false, present: ['Data & security', 'Move to a new machine', 'Processing log'], absent: ['Compliance', 'Crash reports'] },
    { projects: [project], crash: true, present: ['Data & security', 'Compliance', 'Processing log', 'Crash reports'], absent: [] },
  ])('shows its sections by projects and crash-report availability ($crash)', async ({ projects, crash, present, absent }) => {
    useProjectStore.setState({ projects, currentProject: projects[0] ?? null });
    useSettingsStore.setState({ crashReportingAvailable: crash });
    await openPrivacyGroup();
    for (const title of present) expect(screen.getByRole('heading', { name: title })).toBeTruthy();
    for (const title of absent) expect(screen.queryByRole('heading', { name: title })).toBeNull();
  });

  it.each([
    { button: 'Open guide', page: /This is my old machine/ },
    { button: 'Guided restore', page: /Step 1: Restore your encryption key/ },
  ])('opens the move-machine wizard from "$button" at its first page', async ({ button, page }) => {
    await openPrivacyGroup();
    fireEvent.click(screen.getByRole('button', { name: button }));
    expect(within(screen.getByRole('dialog')).getByText(page)).toBeTruthy();
  });
});

describe('the key-recovery notice', () => {
  it('opens the wizard on the restore page', () => {
    render(<KeyRecoveryNotice />);
    fireEvent.click(screen.getByRole('button', { name: 'Restore key backup' }));
    expect(within(screen.getByRole('dialog')).getByPlaceholderText('Paste your backed-up key')).toBeTruthy();
  });
});

describe('switching settings groups', () => {
  it('opens each group at its top, whatever the group before was scrolled to', async () => {
    render(<SettingsTab />);
    screen.getByTestId('settings-scroll').scrollTop = 480;
    fireEvent.click(screen.getByRole('button', { name: 'Detection' }));
    await settle();
    expect(screen.getByTestId('settings-scroll').scrollTop).toBe(0);
    screen.getByTestId('settings-scroll').scrollTop = 320;
    fireEvent.click(screen.getByRole('button', { name: 'General' }));
    await settle();
    expect(screen.getByTestId('settings-scroll').scrollTop).toBe(0);
  });
});

// The narrowest cell of the default-type grid, in the smallest window, holds about this many characters of a line.
const CELL_CHARACTERS = 20;

describe('the default types of the Detection group', () => {
  beforeEach(() => {
    const backend = installFakeBackend();
    backend.on('GET /api/rules', jsonAnswer({ rules: [] }));
    backend.on('GET /api/profiles', jsonAnswer({ profiles: [] }));
    backend.on('GET /api/models/status', jsonAnswer({ models: {} }));
  });

  it.each(['en', 'de'])('name every type whole in its own cell (%s): a name breaks only where a line may', async (language) => {
    await i18n.changeLanguage(language);
    render(<SettingsTab />);
    fireEvent.click(screen.getByRole('button', { name: i18n.t('settings.groupDetection') }));
    await settle();
    for (const code of ALL_PII_TYPES) {
      const cell = screen.getByTestId(`default-type-${code}`);
      const name = i18n.t(`piiTypes.${code}`);
      // The name stands in an element of its own beside the box and the dot, which wraps it inside the cell.
      const text = [...cell.querySelectorAll('span')].find((span) => span.textContent === name);
      expect(text, `${code} in its own element`).toBeTruthy();
      // Spaces, hyphens, slashes and soft hyphens are where it may wrap; no piece is wider than the cell.
      for (const piece of name.split(/[\s\-/\u00ad]/)) {
        expect(piece.length, `"${piece}" of ${code}`).toBeLessThanOrEqual(CELL_CHARACTERS);
      }
    }
  });
});

describe('the restart notice of the compute profile', () => {
  it.each([
    { atStart: '', now: '', shown: false },
    { atStart: 'ultra', now: 'ultra', shown: false },
    { atStart: '', now: 'ultra', shown: true },
    { atStart: 'light', now: '', shown: true },
  ])('started with "$atStart", now "$now": shown $shown', async ({ atStart, now, shown }) => {
    useSettingsStore.setState({ computeProfileAtStart: atStart, computeProfileOverride: now });
    render(<SettingsTab />);
    fireEvent.click(screen.getByRole('button', { name: 'Detection' }));
    await settle();
    expect(screen.queryByText('Changes take effect on restart.') !== null).toBe(shown);
  });
});
