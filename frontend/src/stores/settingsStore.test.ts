import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SettingsRecord } from '../api/records';
import { LANGUAGE_STORAGE_KEY } from '../i18n/createI18n';
import { decideUiLanguage, parseThreshold } from './settingsRecord';

const record = (changes: Partial<SettingsRecord> = {}): SettingsRecord => ({
  ui_language: 'en',
  ui_language_stored: true,
  detection_language: 'de',
  default_threshold: '0.7',
  default_pii_types: ['PERSON'],
  compute_profile_override: '',
  onboarding_completed: 'true',
  onboarding_tour_version: null,
  key_backup_done: 'false',
  detection_depth: 'fast',
  public_authorities_are_pii: true,
  crash_reporting_enabled: 'false',
  crash_hint_shown: 'true',
  system_ram_gb: 16,
  detected_profile: 'standard',
  gpu_available: false,
  crash_reporting_available: true,
  ...changes,
});

describe('the interface language at a load', () => {
  const cases: { stored: boolean; setting: string; browser: string | null; language: string }[] = [
    { stored: true, setting: 'en', browser: 'de-DE', language: 'en' },
    { stored: true, setting: 'de', browser: 'en-US', language: 'de' },
    { stored: false, setting: 'en', browser: 'de', language: 'de' },
    { stored: false, setting: 'en', browser: 'DE-at', language: 'de' },
    { stored: false, setting: 'de', browser: 'en-GB', language: 'en' },
    { stored: false, setting: 'de', browser: 'fr', language: 'en' },
    { stored: false, setting: 'de', browser: null, language: 'en' },
  ];
  it.each(cases)('stored $stored, setting $setting, browser $browser: $language', ({ stored, setting, browser, language }) => {
    expect(decideUiLanguage({ ui_language: setting, ui_language_stored: stored }, browser)).toBe(language);
  });
});

describe('parseThreshold', () => {
  it.each([
    ['0.7', 0.7],
    ['0.65abc', 0.65],
    [' 1', 1],
    ['abc', null],
    ['', null],
    ['Infinity', null],
    [0.3, 0.3],
    [null, null],
  ])('%j gives %j', (text, value) => {
    expect(parseThreshold(text)).toBe(value);
  });
});

// The stores with a fresh module graph and a fake backend behind fetch.
let sent: { method: string; url: string; body: unknown }[];
let answers: Record<string, () => Response>;

async function loadStores() {
  vi.resetModules();
  const settings = await import('./settingsStore');
  const detection = await import('./detectionStore');
  // The settings reach the review through the session's store links, as on the page.
  await import('./documentSession');
  const { i18n } = await import('../i18n/i18n');
  return { settings: settings.useSettingsStore, detection: detection.useDetectionStore, i18n };
}

const jsonAnswer = (body: unknown, status = 200) => () => new Response(JSON.stringify(body), { status });

beforeEach(() => {
  sent = [];
  answers = {};
  window.localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en');
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const method = init.method ?? 'GET';
      sent.push({ method, url, body: init.body ? JSON.parse(init.body as string) : null });
      const answer = answers[`${method} ${url}`];
      if (!answer) throw new TypeError('Load failed');
      return answer();
    }),
  );
});

afterEach(() => {
  vi.useRealTimers();
});

describe('loadSettings', () => {
  it('fills the store, the detection threshold and the language from the record', async () => {
    answers['GET /api/settings'] = jsonAnswer(record({ ui_language: 'de', default_threshold: '0.7' }));
    const { settings, detection, i18n } = await loadStores();
    await expect(settings.getState().loadSettings()).resolves.toBe('ok');
    expect(settings.getState()).toMatchObject({
      isLoaded: true,
      loadFailed: false,
      uiLanguage: 'de',
      defaultThreshold: 0.7,
      defaultPiiTypes: ['PERSON'],
      onboardingCompleted: true,
      keyBackupDone: false,
      crashHintShown: true,
      crashReportingAvailable: true,
      systemRamGb: 16,
      detectedProfile: 'standard',
    });
    expect(detection.getState().confidenceThreshold).toBe(0.7);
    expect(i18n.language).toBe('de');
    expect(sent.map((request) => request.method)).toEqual(['GET']);
  });

  it('stores the language decided at a first start once, and a failed store changes nothing', async () => {
    vi.stubGlobal('navigator', { ...navigator, language: 'de-CH' });
    answers['GET /api/settings'] = jsonAnswer(record({ ui_language: 'en', ui_language_stored: false }));
    answers['PUT /api/settings'] = jsonAnswer({ detail: 'read-only' }, 500);
    const { settings } = await loadStores();
    await settings.getState().loadSettings();
    expect(settings.getState().uiLanguage).toBe('de');
    expect(sent.filter((request) => request.method === 'PUT').map((request) => request.body)).toEqual([{ ui_language: 'de' }]);
  });

  it('falls back to 0.5 in both stores for a threshold that holds no number', async () => {
    answers['GET /api/settings'] = jsonAnswer(record({ default_threshold: 'high' }));
    const { settings, detection } = await loadStores();
    detection.getState().setConfidenceThreshold(0.9);
    await settings.getState().loadSettings();
    expect(settings.getState().defaultThreshold).toBe(0.5);
    expect(detection.getState().confidenceThreshold).toBe(0.5);
  });

  it('keeps the compute profile of the first load as the one in force until a restart', async () => {
    answers['GET /api/settings'] = jsonAnswer(record({ compute_profile_override: 'light' }));
    const { settings } = await loadStores();
    await settings.getState().loadSettings();
    answers['GET /api/settings'] = jsonAnswer(record({ compute_profile_override: 'ultra' }));
    await settings.getState().loadSettings();
    expect(settings.getState()).toMatchObject({ computeProfileAtStart: 'light', computeProfileOverride: 'ultra' });
  });

  it('keeps only the JSON value true as crash reporting available', async () => {
    answers['GET /api/settings'] = jsonAnswer({ ...record(), crash_reporting_available: 'true' });
    const { settings } = await loadStores();
    await settings.getState().loadSettings();
    expect(settings.getState().crashReportingAvailable).toBe(false);
  });

  it('gives up after six attempts over 30 s, keeping its values, and the next load starts afresh', async () => {
    vi.useFakeTimers({ now: 0 });
    const { settings } = await loadStores();
    const outcome = settings.getState().loadSettings();
    await vi.advanceTimersByTimeAsync(29_999);
    expect(settings.getState().loadFailed).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(outcome).resolves.toBe('error');
    expect(settings.getState()).toMatchObject({ loadFailed: true, isLoaded: false, uiLanguage: 'en', defaultThreshold: 0.5 });
    expect(sent).toHaveLength(6);

    answers['GET /api/settings'] = jsonAnswer(record());
    const retry = settings.getState().loadSettings();
    expect(settings.getState().loadFailed).toBe(false);
    await retry;
    expect(settings.getState()).toMatchObject({ loadFailed: false, isLoaded: true });
  });
});

describe('updateSetting', () => {
  it('sends one key and takes the answered record', async () => {
    answers['PUT /api/settings'] = jsonAnswer(record({ detection_depth: 'thorough', crash_reporting_enabled: 'true', system_ram_gb: 64 }));
    const { settings } = await loadStores();
    await expect(settings.getState().updateSetting('detection_depth', 'thorough')).resolves.toBe(true);
    expect(sent[0].body).toEqual({ detection_depth: 'thorough' });
    expect(settings.getState()).toMatchObject({ detectionDepth: 'thorough', crashReportingEnabled: true, systemRamGb: 0, isLoaded: false });
  });

  const thresholdCases = [
    { key: 'default_threshold', answered: '0.8', threshold: 0.8 },
    { key: 'default_threshold', answered: 'n/a', threshold: 0.3 },
    { key: 'detection_depth', answered: '0.8', threshold: 0.3 },
  ] as const;
  it.each(thresholdCases)('storing $key answered with $answered leaves the review threshold at $threshold', async ({ key, answered, threshold }) => {
    answers['PUT /api/settings'] = jsonAnswer(record({ default_threshold: answered }));
    const { settings, detection } = await loadStores();
    detection.getState().setConfidenceThreshold(0.3);
    await settings.getState().updateSetting(key, answered);
    expect(detection.getState().confidenceThreshold).toBe(threshold);
  });

  it('switches and remembers the interface language', async () => {
    answers['PUT /api/settings'] = jsonAnswer(record({ ui_language: 'de' }));
    const { settings, i18n } = await loadStores();
    await settings.getState().updateSetting('ui_language', 'de');
    expect([settings.getState().uiLanguage, i18n.language, window.localStorage.getItem(LANGUAGE_STORAGE_KEY)]).toEqual(['de', 'de', 'de']);
  });

  it('answers false and changes nothing on a refusal or a network failure', async () => {
    const { settings } = await loadStores();
    await expect(settings.getState().updateSetting('detection_depth', 'fast')).resolves.toBe(false);
    answers['PUT /api/settings'] = jsonAnswer({ detail: 'no' }, 422);
    await expect(settings.getState().updateSetting('detection_depth', 'fast')).resolves.toBe(false);
    expect(settings.getState().detectionDepth).toBe('thorough');
  });
});

describe('saves of a slider drag', () => {
  // Each PUT waits until the test answers it, in whatever order the test picks.
  function heldAnswers() {
    const held: { body: Record<string, unknown>; answer: (record: SettingsRecord) => void }[] = [];
    vi.stubGlobal(
      'fetch',
      vi.fn((url: string, init: RequestInit = {}) => {
        const body = JSON.parse(init.body as string) as Record<string, unknown>;
        sent.push({ method: init.method ?? 'GET', url, body });
        return new Promise<Response>((resolve) => {
          held.push({ body, answer: (answered) => resolve(new Response(JSON.stringify(answered), { status: 200 })) });
        });
      }),
    );
    return held;
  }
  const until = (condition: () => boolean) => vi.waitFor(() => expect(condition()).toBe(true));

  it('stores and shows the last value chosen, whatever order the answers come in', async () => {
    const held = heldAnswers();
    const { settings, detection } = await loadStores();
    const outcomes = ['0.3', '0.4', '0.55', '0.6', '0.75'].map((value) => settings.getState().updateSetting('default_threshold', value));
    await until(() => held.length === 1);
    // Only the first value is under way; the later ones wait, the newest in their place.
    expect(held.map((request) => request.body)).toEqual([{ default_threshold: '0.3' }]);
    held[0].answer(record({ default_threshold: '0.3' }));
    await until(() => held.length === 2);
    expect(held[1].body).toEqual({ default_threshold: '0.75' });
    // The answer to a value already replaced is not shown in between.
    expect(settings.getState().defaultThreshold).toBe(0.5);
    held[1].answer(record({ default_threshold: '0.75' }));
    await expect(Promise.all(outcomes)).resolves.toEqual([true, true, true, true, true]);
    expect(settings.getState().defaultThreshold).toBe(0.75);
    expect(detection.getState().confidenceThreshold).toBe(0.75);
    expect(sent).toHaveLength(2);
  });

  it('never takes an earlier answer after a later one', async () => {
    const held = heldAnswers();
    const { settings } = await loadStores();
    const first = settings.getState().updateSetting('default_threshold', '0.2');
    await until(() => held.length === 1);
    const second = settings.getState().updateSetting('detection_depth', 'thorough');
    const third = settings.getState().updateSetting('default_threshold', '0.9');
    // The later saves are not sent before the first is answered, so their
    // answers cannot overtake it.
    expect(held).toHaveLength(1);
    held[0].answer(record({ default_threshold: '0.2' }));
    await until(() => held.length === 2);
    expect(held[1].body).toEqual({ detection_depth: 'thorough' });
    held[1].answer(record({ default_threshold: '0.2', detection_depth: 'thorough' }));
    await until(() => held.length === 3);
    expect(held[2].body).toEqual({ default_threshold: '0.9' });
    held[2].answer(record({ default_threshold: '0.9', detection_depth: 'thorough' }));
    await expect(Promise.all([first, second, third])).resolves.toEqual([true, true, true]);
    expect(settings.getState()).toMatchObject({ defaultThreshold: 0.9, detectionDepth: 'thorough' });
  });
});
