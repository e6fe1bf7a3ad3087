import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it, vi } from 'vitest';
import { createI18n, LANGUAGE_STORAGE_KEY, translationResources } from '../../i18n/createI18n';
import { PRODUCT_NAME } from '../../product';
import { installFakeHost } from '../../test-support/fakeHost';
import { BackendStartupScreen, STILL_STARTING_DELAY_MS, type BackendStartupState } from './BackendStartupScreen';

function renderScreen(state: BackendStartupState, language: 'en' | 'de') {
  window.localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
  const i18n = createI18n();
  return render(
    <I18nextProvider i18n={i18n}>
      <BackendStartupScreen state={state} />
    </I18nextProvider>,
  );
}

describe.each(['en', 'de'] as const)('BackendStartupScreen in %s', (language) => {
  const texts = translationResources[language].translation;

  it('starting: shows the product name, a busy indicator and the starting text', () => {
    renderScreen('starting', language);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(PRODUCT_NAME);
    const status = screen.getByRole('status');
    expect(within(status).getByText(texts.startup.starting)).toBeTruthy();
    expect(status.querySelector('svg.animate-spin')).not.toBeNull();
  });

  it('starting: adds the still-starting line only once the delay has passed', () => {
    vi.useFakeTimers();
    try {
      renderScreen('starting', language);
      act(() => vi.advanceTimersByTime(STILL_STARTING_DELAY_MS - 1));
      expect(screen.queryByText(texts.startup.stillStarting)).toBeNull();
      act(() => vi.advanceTimersByTime(1));
      expect(screen.getByText(texts.startup.stillStarting)).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });

  const failures = [
    { failure: 'engine_import', hint: texts.startup.engineImportHint },
    { failure: 'engine_import_timeout', hint: texts.startup.engineImportTimeoutHint },
    { failure: 'something_else', hint: texts.startup.failedHint },
    { failure: null, hint: texts.startup.failedHint },
  ];
  it.each(failures)('failed with the recorded kind $failure: shows its hint and a retry', async ({ failure, hint }) => {
    const host = installFakeHost({ get_backend_failure: failure, restart_application: null, open_logs_directory: null });
    renderScreen('failed', language);
    const alert = screen.getByRole('alert');
    expect(within(alert).getByText(texts.startup.failedTitle)).toBeTruthy();
    await waitFor(() => expect(within(alert).getByText(hint)).toBeTruthy());
    fireEvent.click(within(alert).getByRole('button', { name: texts.startup.retry }));
    await waitFor(() => expect(host.callsOf('restart_application')).toHaveLength(1));
    fireEvent.click(within(alert).getByRole('button', { name: texts.settings.openLogs }));
    await waitFor(() => expect(host.callsOf('open_logs_directory')).toHaveLength(1));
    expect(host.callsOf('get_backend_failure')).toHaveLength(1);
  });

  it('died: says so and restarts the application', async () => {
    const host = installFakeHost({ restart_application: null, open_external_url: null });
    renderScreen('died', language);
    const alert = screen.getByRole('alert');
    expect(within(alert).getByText(texts.startup.diedTitle)).toBeTruthy();
    expect(within(alert).getByText(texts.startup.diedHint)).toBeTruthy();
    fireEvent.click(within(alert).getByRole('button', { name: texts.startup.restart }));
    fireEvent.click(within(alert).getByRole('button', { name: texts.settings.contactSupport }));
    await waitFor(() => expect(host.calls.map((call) => call.command)).toEqual(['restart_application', 'open_external_url']));
    expect(host.callsOf('open_external_url')).toEqual([{ url: 'mailto:support@veskor.app' }]);
  });
});

describe('the support links in a browser', () => {
  it('offer no log folder, only contact', () => {
    renderScreen('died', 'en');
    const buttons = within(screen.getByRole('alert')).getAllByRole('button').map((button) => button.textContent);
    expect(buttons).toEqual(['Restart', 'Contact Support']);
  });
});
