import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../api/records';
import { i18n } from '../i18n/i18n';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { useDetectionStore } from '../stores/detectionStore';
import * as documentSession from '../stores/documentSession';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { useTourStore } from '../stores/tourStore';
import { useUIStore } from '../stores/uiStore';
import { settingsRecord } from '../test-support/settingsRecord';
import { resetStores } from '../test-support/storeReset';
import { TOUR_STEPS } from '../tour/tourSteps';
import { App } from './App';


const userDocument: DocumentRecord = {
  id: 'user-doc',
  text: 'A letter of my own.',
  filename: 'mine.txt',
  mime_type: 'text/plain',
  char_count: 19,
  page_count: null,
  warnings: [],
  extraction_method: null,
  status: 'uploaded',
  detection_inputs: null,
  quality: null,
};

let backend: Record<string, () => Response>;
let sent: { method: string; url: string }[];
const json = (body: unknown, status = 200) => () => new Response(JSON.stringify(body), { status });

beforeEach(() => {
  sent = [];
  backend = {
    'GET /api/settings': json(settingsRecord()),
    'GET /api/projects': json([{ id: 'default', name: 'Default', document_count: 1, has_mapping: false, mapping_destroyed_at: null }]),
    'GET /api/projects/default/documents': json([]),
    'GET /api/models/status': json({ models: {}, total_download_mb: 0 }),
    'GET /api/batches?project_id=default&status=running': json({ batches: [] }),
    'GET /api/documents/user-doc': json(userDocument),
  };
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const method = init.method ?? 'GET';
      sent.push({ method, url });
      const answer = backend[`${method} ${url}`];
      if (!answer) throw new TypeError('Load failed');
      return answer();
    }),
  );
});

const stores = {
  tour: useTourStore,
  ui: useUIStore,
  documents: useDocumentStore,
  detections: useDetectionStore,
  result: useAnonymizationStore,
  session: documentSession,
};

// A fresh page: the stores as a page starts with them, and the shell drawn anew.
// A tour left running would leave its demo world to the next test.
afterEach(async () => {
  if (useTourStore.getState().running) await act(async () => useTourStore.getState().finish());
});

async function renderApp(tourMarker: string | null, prepare: () => void = () => undefined) {
  resetStores();
  prepare();
  window.localStorage.clear();
  window.localStorage.setItem('veskor_language', 'en');
  if (tourMarker !== null) window.localStorage.setItem('veskor_tour_version', tourMarker);
  render(
    <I18nextProvider i18n={i18n}>
      <App backendState="ready" />
    </I18nextProvider>,
  );
  await waitFor(() => expect(screen.queryAllByRole('tab')).toHaveLength(3));
  return stores;
}

// The tour starts by itself, if at all, once the projects are first loaded:
// by then it would have.
async function afterAutostartChance() {
  await waitFor(() => expect(useProjectStore.getState().initialLoadSucceeded).toBe(true));
  await act(async () => undefined);
}

const card = () => screen.getByRole('dialog', { name: /./ });
const stepTitle = () => card().querySelector('h2')?.textContent;

describe('the tour in the running shell', () => {
  it.each([
    [null, true],
    ['1', true],
    ['2', false],
  ])('with the marker %j it starts by itself: %s', async (marker, starts) => {
    const stores = await renderApp(marker);
    await afterAutostartChance();
    expect(stores.tour.getState().running).toBe(starts);
  });

  it('does not start by itself while a document is open', async () => {
    const stores = await renderApp(null, () => {
      useDocumentStore.setState({ status: 'loading' });
    });
    await afterAutostartChance();
    expect(stores.tour.getState().running).toBe(false);
  });

  it('runs all eighteen steps from the header button without a single request, then brings the own document back', async () => {
    const stores = await renderApp('2');
    await act(async () => {
      await stores.session.loadDocument('user-doc');
    });
    act(() => stores.ui.getState().setActiveTab('deanonymize'));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    const before = sent.length;

    fireEvent.click(screen.getByRole('button', { name: 'Guided tour' }));
    const titles: string[] = [];
    let duringTour: typeof sent = [];
    for (let step = 1; step <= 18; step += 1) {
      await waitFor(() => expect(screen.getByText(`Step ${step} of 18`)).toBeTruthy(), { timeout: 5000 });
      titles.push(stepTitle() ?? '');
      // The views of the step are drawn before it moves on, so each has had its chance to ask.
      const anchor = TOUR_STEPS[step - 1].anchor;
      if (anchor) await waitFor(() => expect(document.querySelector(`[data-tour="${anchor}"]`)).not.toBeNull(), { timeout: 5000 });
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
      duringTour = sent.slice(before);
      const primary = card().querySelector<HTMLButtonElement>('[data-tour-primary]');
      await act(async () => {
        primary?.click();
      });
    }
    await waitFor(() => expect(stores.tour.getState().running).toBe(false), { timeout: 5000 });
    expect(titles[0]).toBe('Welcome to Veskor');
    expect(titles[17]).toBe('That is the round trip');
    expect(duringTour).toEqual([]);
    // After it: the own document is reopened (in a browser the marker lives in local storage).
    expect(sent.slice(before).map((request) => request.url)).toContain('/api/documents/user-doc');
    await waitFor(() => expect(stores.documents.getState()).toMatchObject({ id: 'user-doc', status: 'loaded' }));
    expect(stores.ui.getState().activeTab).toBe('deanonymize');
    expect(stores.detections.getState().detections).toEqual([]);
    expect(stores.result.getState().mapping).toEqual([]);
    expect(window.localStorage.getItem('veskor_tour_version')).toBe('2');
  });
});
