import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ModelsStatus } from '../api/records';
import { i18n } from '../i18n/i18n';
import type { BackendState } from '../startup/startupSequence';
import { useUIStore } from '../stores/uiStore';
import { installFakeHost } from '../test-support/fakeHost';
import { settingsRecord } from '../test-support/settingsRecord';
import { resetStores } from '../test-support/storeReset';
import { App } from './App';
import * as nudges from './nudges';
import * as updateOffer from './updateOffer';


const modelsReady: ModelsStatus = { models: { ner: { downloaded: true, model_type: 'ner_flair_de', size_mb: 10 } }, total_download_mb: 0 };
const modelMissing: ModelsStatus = { models: { slm: { downloaded: false, model_type: 'slm', size_mb: 900 } }, total_download_mb: 900 };

let backend: Record<string, () => Response>;
let sent: { method: string; url: string; body: unknown }[];
const json = (body: unknown, status = 200) => () => new Response(JSON.stringify(body), { status });

beforeEach(() => {
  sent = [];
  backend = {
    'GET /api/settings': json(settingsRecord()),
    'GET /api/projects': json([{ id: 'default', name: 'Default', document_count: 0, has_mapping: false, mapping_destroyed_at: null }]),
    'GET /api/projects/default/documents': json([]),
    'GET /api/models/status': json(modelsReady),
    'GET /api/security/status': json({ has_key: true, key_recovery_needed: false }),
    'GET /api/batches?project_id=default&status=running': json({ batches: [] }),
  };
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const method = init.method ?? 'GET';
      sent.push({ method, url, body: typeof init.body === 'string' ? JSON.parse(init.body) : null });
      const answer = backend[`${method} ${url}`];
      if (!answer) throw new TypeError('Load failed');
      return answer();
    }),
  );
});

// A fresh page: the stores as a page starts with them, and the shell drawn anew.
async function renderApp(backendState?: BackendState) {
  resetStores();
  window.localStorage.setItem('veskor_language', 'en');
  // The browser's marker of a finished tour, so the tour does not start by itself here.
  window.localStorage.setItem('veskor_tour_version', '2');
  render(
    <I18nextProvider i18n={i18n}>
      <App backendState={backendState} />
    </I18nextProvider>,
  );
}

const tabNames = () => screen.queryAllByRole('tab').map((tab) => tab.textContent);

describe('App views', () => {
  it.each(['starting', 'failed', 'died'] as const)('%s: the start-up screen, and nothing asked of the backend', async (state) => {
    await renderApp(state);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Veskor');
    expect(tabNames()).toEqual([]);
    expect(sent).toEqual([]);
  });

  it('ready: loads settings, projects and models, then shows the three tabs', async () => {
    await renderApp('ready');
    await waitFor(() => expect(tabNames()).toEqual(['Anonymize', 'De-Anonymize', 'Settings']));
    // The workspace asks for the current project's documents as well, so that list may be asked twice,
    // and the batch panel for an unfinished batch of the project.
    expect([...new Set(sent.map((request) => request.url))].sort()).toEqual([
      '/api/batches?project_id=default&status=running',
      '/api/models/status',
      '/api/projects',
      '/api/projects/default/documents',
      '/api/settings',
    ]);
    expect(screen.getByRole('tab', { name: 'De-Anonymize' }).getAttribute('data-tour')).toBe('tab-deanonymize');
  });

  it('without a backend state it counts as ready', async () => {
    await renderApp(undefined);
    await waitFor(() => expect(tabNames()).toHaveLength(3));
  });

  it('a lazily loaded tab shows its loading fallback', async () => {
    await renderApp('ready');
    const settingsTab = await screen.findByRole('tab', { name: 'Settings' });
    await act(async () => {
      fireEvent.mouseDown(settingsTab);
    });
    await waitFor(() => expect(screen.getByRole('tabpanel').querySelector('svg.animate-spin')).not.toBeNull());
  });

  it.each([
    { name: 'a missing model', models: json(modelMissing), flag: null, view: 'Download AI Models' },
    // Every model is there: the download view says so before it hands over.
    { name: 'the redownload flag', models: json(modelsReady), flag: 'true', view: 'All models downloaded!' },
    { name: 'a failed model check', models: json({ detail: 'x' }, 500), flag: null, view: null },
  ])('$name decides between the model download and the tabs', async ({ models, flag, view }) => {
    const tabs = view === null;
    backend['GET /api/models/status'] = models;
    if (flag) window.localStorage.setItem('veskor_redownload_models', flag);
    await renderApp('ready');
    await waitFor(() => expect(sent.some((request) => request.url === '/api/models/status')).toBe(true));
    // The decision shows as the tabs or as the download view with its offer.
    if (tabs) await waitFor(() => expect(tabNames()).toHaveLength(3));
    else expect(await screen.findByRole('heading', { level: 1, name: view })).toBeTruthy();
    expect(tabNames()).toHaveLength(tabs ? 3 : 0);
    expect(window.localStorage.getItem('veskor_redownload_models')).toBeNull();
  });

  it('a settings load that gives up shows the failed screen, whose retry loads again', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      delete backend['GET /api/settings'];
      await renderApp('ready');
      await act(() => vi.advanceTimersByTimeAsync(31_000));
      const retry = await screen.findByRole('button', { name: 'Retry' });
      expect(screen.getByText("Your saved state couldn't be loaded")).toBeTruthy();
      backend['GET /api/settings'] = json(settingsRecord());
      fireEvent.click(retry);
      await waitFor(() => expect(tabNames()).toHaveLength(3));
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('App offers and nudges', () => {
  it('offers a native update in the host and shows no nudge beside it', async () => {
    installFakeHost({
      check_native_update: { version: '1.2.0', notes: '  Faster detection.  ' },
      'plugin:app|version': '1.0.10',
    });
    backend['GET /api/settings'] = json(settingsRecord({ key_backup_done: 'false' }));
    const choose = vi.spyOn(nudges, 'chooseNudge');
    await renderApp('ready');
    expect(await screen.findByText('A new version of Veskor is available (v1.2.0).')).toBeTruthy();
    expect(screen.getByText('Faster detection.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Install & restart' })).toBeTruthy();
    // Once the page has chosen its nudge, a key check would have been asked for.
    await waitFor(() => expect(choose).toHaveBeenCalledTimes(1));
    expect(choose.mock.calls[0][0]).toMatchObject({ hasUpdateOffer: true, keyBackupDone: false });
    await act(async () => {
      expect(await choose.mock.results[0].value).toBeNull();
    });
    expect(sent.some((request) => request.url === '/api/security/status')).toBe(false);
    expect(screen.queryByRole('button', { name: 'Back up now' })).toBeNull();
  });

  it('stores the crash-report hint as shown before showing it', async () => {
    backend['GET /api/settings'] = json(settingsRecord({ crash_reporting_available: true, crash_hint_shown: 'false' }));
    backend['PUT /api/settings'] = json(settingsRecord({ crash_reporting_available: true, crash_hint_shown: 'true' }));
    await renderApp('ready');
    const action = await screen.findByRole('button', { name: 'Review in Settings' }, { timeout: 10_000 });
    expect(sent.filter((request) => request.method === 'PUT').map((request) => request.body)).toEqual([{ crash_hint_shown: 'true' }]);
    await act(async () => {
      fireEvent.click(action);
    });
    await waitFor(() => expect(screen.getByRole('tab', { name: 'Settings' }).getAttribute('aria-selected')).toBe('true'));
    // The Settings view opens at the requested group and hands the request back.
    await waitFor(() => expect(screen.getByRole('button', { name: 'Data & Privacy' }).getAttribute('aria-current')).toBe('true'), {
      timeout: 10_000,
    });
    expect(useUIStore.getState().settingsGroup).toBeNull();
  });

  it('nudges a key backup in the host when the key exists and was not backed up', async () => {
    installFakeHost({ check_native_update: null, 'plugin:app|version': '1.0.10' });
    backend['GET /api/settings'] = json(settingsRecord({ key_backup_done: 'false' }));
    await renderApp('ready');
    expect(await screen.findByRole('button', { name: 'Back up now' }, { timeout: 10_000 })).toBeTruthy();
  });

  it('shows no nudge before the onboarding is completed', async () => {
    backend['GET /api/settings'] = json(settingsRecord({ onboarding_completed: 'false', crash_reporting_available: true, crash_hint_shown: 'false' }));
    const findOffer = vi.spyOn(updateOffer, 'findUpdateOffer');
    const choose = vi.spyOn(nudges, 'chooseNudge');
    await renderApp('ready');
    await waitFor(() => expect(tabNames()).toHaveLength(3));
    // A nudge is chosen right after the update check: once that is over, it would have been.
    await waitFor(() => expect(findOffer).toHaveBeenCalledTimes(1));
    await act(async () => {
      await findOffer.mock.results[0].value.catch(() => null);
    });
    expect(choose).not.toHaveBeenCalled();
    expect(screen.queryByRole('button', { name: 'Review in Settings' })).toBeNull();
    expect(sent.some((request) => request.method === 'PUT')).toBe(false);
  });
});
