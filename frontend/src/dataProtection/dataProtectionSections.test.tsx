import { act, fireEvent, render, screen } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../i18n/i18n';
import { useDataSecurityStore } from '../stores/dataSecurityStore';
import { useProjectStore } from '../stores/projectStore';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { KeyBackupSection } from './KeyBackupSection';
import { MoveMachineWizard } from './MoveMachineWizard';
import { ProcessingLogDialog } from './ProcessingLogDialog';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

let backend: FakeBackend;
const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

beforeEach(async () => {
  await i18n.changeLanguage('en');
  backend = installFakeBackend();
  backend.on('PUT /api/settings', jsonAnswer({}));
  useDataSecurityStore.setState({ busy: false, keyRecoveryNeeded: false });
  useProjectStore.setState({ projects: [], currentProject: null });
});

describe('the key-recovery flag', () => {
  it('shows the warning while recovery is needed and clears it after a restore', async () => {
    backend.on('GET /api/security/status', jsonAnswer({ has_key: true, key_recovery_needed: true }));
    backend.on('POST /api/security/key', jsonAnswer({}));
    const onOpenWizard = vi.fn();
    render(<KeyBackupSection onOpenWizard={onOpenWizard} />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Guided restore' }));
    expect(onOpenWizard).toHaveBeenCalledWith('new');

    const restore = screen.getByRole('button', { name: 'Restore' });
    const field = screen.getByPlaceholderText('Paste your backed-up key');
    fireEvent.change(field, { target: { value: '   ' } });
    expect(restore).toHaveProperty('disabled', true);
    fireEvent.change(field, { target: { value: ' a2V5\n' } });
    fireEvent.click(restore);
    await settle();
    expect(screen.queryByText(/encrypted with a different key/)).toBeNull();
    expect((field as HTMLInputElement).value).toBe('');
  });

  it('shows no warning when the status request fails', async () => {
    render(<KeyBackupSection onOpenWizard={vi.fn()} />);
    await settle();
    expect(screen.queryByRole('button', { name: 'Guided restore' })).toBeNull();
  });
});

describe('the move-machine wizard', () => {
  it('starts on the restore page, shows a refused key inline and goes back to the chooser', async () => {
    backend.on('POST /api/security/key', jsonAnswer({ error_code: 'INVALID_ENCRYPTION_KEY', detail: 'x' }, 400));
    render(<MoveMachineWizard open onOpenChange={vi.fn()} initialPath="new" />);
    fireEvent.change(screen.getByPlaceholderText('Paste your backed-up key'), { target: { value: 'nonsense' } });
    fireEvent.click(screen.getByRole('button', { name: 'Restore' }));
    await settle();
    expect(screen.getByText(/That does not look like a key file/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Next' })).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(screen.getByText("This is my new machine (I'm arriving)")).toBeTruthy();
  });
});

describe('the processing log', () => {
  const entries = (from: number, count: number) =>
    Array.from({ length: count }, (_, index) => ({
      seq: from - index,
      operation: 'project_created',
      created_at: '2026-01-01T00:00:00Z',
      project_name: null,
      project_id: null,
      document_filename: null,
      document_id: null,
      details: null,
    }));

  it('pages by 50 and shows the chain state', async () => {
    backend.on('GET /api/processing-log?limit=50&offset=0', jsonAnswer({ entries: entries(120, 50), total: 120 }));
    backend.on('GET /api/processing-log?limit=50&offset=50', jsonAnswer({ entries: entries(70, 50), total: 120 }));
    backend.on('GET /api/processing-log?limit=50&offset=100', jsonAnswer({ entries: entries(20, 20), total: 120 }));
    backend.on('GET /api/processing-log/verify', jsonAnswer({ status: 'broken', first_broken_seq: 17 }));
    render(<ProcessingLogDialog open onOpenChange={vi.fn()} />);
    await settle();
    expect(screen.getByText('Tampered').getAttribute('title')).toBe('The hash chain is broken at entry #17. The log was modified.');
    expect(screen.getAllByRole('listitem')).toHaveLength(50);
    fireEvent.click(screen.getByRole('button', { name: 'Load more (70 remaining)' }));
    await settle();
    expect(screen.getAllByRole('listitem')).toHaveLength(100);
    fireEvent.click(screen.getByRole('button', { name: 'Load more (20 remaining)' }));
    await settle();
    expect(screen.getAllByRole('listitem')).toHaveLength(120);
    expect(screen.queryByRole('button', { name: /Load more/ })).toBeNull();
  });
});
