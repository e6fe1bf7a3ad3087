// After a key restore the document list comes back at once: from the settings
// section right away, from the wizard of the locked screen when it is closed
// (the wizard lives inside the notice the reload removes).
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../i18n/i18n';
import { useDataSecurityStore } from '../stores/dataSecurityStore';
import { useProjectStore } from '../stores/projectStore';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { KeyBackupSection } from './KeyBackupSection';
import { KeyRecoveryRestoreButton } from './KeyRecoveryRestoreButton';

vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn() } }));

const PROJECT = { id: 'default', name: 'Default Project', document_count: 1, has_mapping: true, mapping_destroyed_at: null };
const LISTED = { id: 'd1', filename: 'brief.txt', mime_type: 'text/plain', status: 'anonymized', created_at: '2026-12-01T10:00:00Z' };

let backend: FakeBackend;

beforeEach(async () => {
  await i18n.changeLanguage('en');
  backend = installFakeBackend();
  backend.on('PUT /api/settings', jsonAnswer({}));
  backend.on('POST /api/security/key', jsonAnswer({}));
  backend.on('GET /api/security/status', jsonAnswer({ has_key: true, key_recovery_needed: true }));
  backend.on('GET /api/projects', jsonAnswer([PROJECT]));
  backend.on('GET /api/projects/default/documents', jsonAnswer([LISTED]));
  useDataSecurityStore.setState({ busy: false, keyRecoveryNeeded: false });
  useProjectStore.setState({ keyRecoveryNeeded: true, projects: [], currentProject: null, projectDocuments: [] });
});

const listLoaded = () =>
  waitFor(() => expect(useProjectStore.getState()).toMatchObject({ keyRecoveryNeeded: false, projectDocuments: [LISTED] }));

describe('the document list after a key restore', () => {
  it('comes back at once after a restore in the settings', async () => {
    render(<KeyBackupSection onOpenWizard={vi.fn()} />);
    fireEvent.change(screen.getByPlaceholderText('Paste your backed-up key'), { target: { value: 'a2V5' } });
    fireEvent.click(screen.getByRole('button', { name: 'Restore' }));
    await listLoaded();
  });

  it('comes back when the wizard of the locked screen is closed, not while it shows its steps', async () => {
    render(<KeyRecoveryRestoreButton />);
    fireEvent.click(screen.getByRole('button', { name: 'Restore key backup' }));
    fireEvent.change(await screen.findByPlaceholderText('Paste your backed-up key'), { target: { value: 'a2V5' } });
    fireEvent.click(screen.getByRole('button', { name: 'Restore' }));
    await screen.findByRole('button', { name: 'Restored' });
    expect(backend.sentTo('GET /api/projects')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Done' }));
    await listLoaded();
  });
});
