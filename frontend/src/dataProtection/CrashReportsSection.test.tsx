import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useSettingsStore } from '../stores/settingsStore';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { settingsRecord } from '../test-support/settingsRecord';
import { CrashReportsSection } from './CrashReportsSection';

let backend: FakeBackend;

beforeEach(() => {
  backend = installFakeBackend();
  backend.on('GET /api/crash-reports/status', jsonAnswer({ queued_count: 2 }));
  useSettingsStore.setState({ crashReportingAvailable: true, crashReportingEnabled: false });
});

const consent = () => screen.getByRole('switch', { name: 'Send crash reports' });

describe('the crash-report consent switch', () => {
  it('is not offered where crash reporting is not available', () => {
    useSettingsStore.setState({ crashReportingAvailable: false });
    render(<CrashReportsSection />);
    expect(screen.queryByRole('switch')).toBeNull();
  });

  it.each([
    { from: false, sent: 'true', stored: true },
    { from: true, sent: 'false', stored: false },
  ])('switched from $from saves "$sent" and shows the value the backend stored', async ({ from, sent, stored }) => {
    const success = vi.spyOn(toast, 'success');
    useSettingsStore.setState({ crashReportingEnabled: from });
    backend.on('PUT /api/settings', jsonAnswer(settingsRecord({ crash_reporting_available: true, crash_reporting_enabled: sent })));
    render(<CrashReportsSection />);
    expect(consent().getAttribute('aria-checked')).toBe(String(from));
    await act(async () => {
      fireEvent.click(consent());
    });
    await waitFor(() => expect(success).toHaveBeenCalledWith('Settings saved'));
    expect(backend.sentTo('PUT /api/settings').map((request) => request.body)).toEqual([{ crash_reporting_enabled: sent }]);
    expect(useSettingsStore.getState().crashReportingEnabled).toBe(stored);
    expect(consent().getAttribute('aria-checked')).toBe(String(stored));
  });

  it('keeps the consent as it was and says so when the save fails', async () => {
    const success = vi.spyOn(toast, 'success');
    const error = vi.spyOn(toast, 'error');
    backend.on('PUT /api/settings', jsonAnswer({ error_code: 'INTERNAL', detail: 'disk full' }, 500));
    render(<CrashReportsSection />);
    await act(async () => {
      fireEvent.click(consent());
    });
    await waitFor(() => expect(error).toHaveBeenCalledWith("Couldn't save settings. Please try again."));
    expect(success).not.toHaveBeenCalled();
    expect(useSettingsStore.getState().crashReportingEnabled).toBe(false);
    expect(consent().getAttribute('aria-checked')).toBe('false');
  });

  it('shows the waiting reports only while the consent is given', async () => {
    useSettingsStore.setState({ crashReportingEnabled: true });
    render(<CrashReportsSection />);
    expect(await screen.findByText('2 reports waiting. Sent on next launch.')).toBeTruthy();
    act(() => useSettingsStore.setState({ crashReportingEnabled: false }));
    expect(screen.queryByText(/reports? waiting/)).toBeNull();
  });
});
