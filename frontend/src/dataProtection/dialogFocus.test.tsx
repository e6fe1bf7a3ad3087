// Keyboard focus after the processing log and the key backup: back on the
// control that opened the dialog or started the backup.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../i18n/i18n';
import * as saveFiles from '../platform/saveFiles';
import { useDataSecurityStore } from '../stores/dataSecurityStore';
import { useProjectStore } from '../stores/projectStore';
import { installFakeBackend, jsonAnswer } from '../test-support/fakeBackend';
import { openFromOpener, OpenerPage, pressEscape } from '../test-support/openerPage';
import { KeyBackupSection } from './KeyBackupSection';
import { ProcessingLogDialog } from './ProcessingLogDialog';

vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() } }));

beforeEach(async () => {
  await i18n.changeLanguage('en');
  vi.restoreAllMocks();
  useDataSecurityStore.setState({ busy: false, keyRecoveryNeeded: false });
  useProjectStore.setState({ projects: [], currentProject: null });
});

describe('focus after the processing log', () => {
  it.each([
    { name: 'Escape', close: pressEscape },
    { name: 'its close control', close: () => fireEvent.click(screen.getByRole('button', { name: 'Close' })) },
  ])('$name gives it back to the opener', async ({ close }) => {
    const backend = installFakeBackend();
    backend.on('GET /api/processing-log', jsonAnswer({ entries: [], total: 0 }));
    render(<OpenerPage Dialog={ProcessingLogDialog} />);
    const opener = await openFromOpener();
    expect(document.activeElement).not.toBe(opener);
    close();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.activeElement).toBe(opener);
  });
});

describe('focus after the key backup', () => {
  it('goes back to the backup button, which is disabled while the backup runs', async () => {
    const backend = installFakeBackend();
    backend.on('GET /api/security/status', jsonAnswer({ has_key: true, key_recovery_needed: false }));
    backend.on('GET /api/security/key', jsonAnswer({ key_base64: 'a2V5' }));
    backend.on('PUT /api/settings', jsonAnswer({}));
    let finishWrite: (outcome: saveFiles.SaveOutcome) => void = () => undefined;
    vi.spyOn(saveFiles, 'chooseSaveTarget').mockResolvedValue({ kind: 'native', path: '/home/me/veskor-encryption-key.txt' });
    vi.spyOn(saveFiles, 'writeSaveTarget').mockReturnValue(new Promise((resolve) => (finishWrite = resolve)));
    render(<KeyBackupSection onOpenWizard={vi.fn()} />);
    const button = screen.getByRole('button', { name: /Back up encryption key/ });
    button.focus();
    fireEvent.click(button);
    await waitFor(() => expect(button).toHaveProperty('disabled', true));
    // A disabled control loses the focus, as it does in the web view.
    button.blur();
    await act(async () => finishWrite({ saved: true, path: '/home/me/veskor-encryption-key.txt' }));
    await waitFor(() => expect(button).toHaveProperty('disabled', false));
    expect(document.activeElement).toBe(button);
  });
});
