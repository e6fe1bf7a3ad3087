import { beforeEach, describe, expect, it } from 'vitest';
import { ALL_PII_TYPES } from '../detection/piiTypes';
import { detection } from '../test-support/detections';
import { useDetectionStore } from './detectionStore';
import { linkStores } from './documentSession';
import { useSettingsStore } from './settingsStore';
import type { StreamedDetection } from './streamedDetections';

// The settings reach the review filters through the session's store links, as on the page.
linkStores();

const streamed = (start: number, end: number, extra: Partial<StreamedDetection> = {}): StreamedDetection => ({
  start,
  end,
  original_start: start,
  original_end: end,
  text: 't',
  pii_type: 'PERSON',
  confidence: 0.9,
  source: 'ner',
  ...extra,
});

const store = () => useDetectionStore.getState();

beforeEach(() => {
  useSettingsStore.setState({ defaultThreshold: 0.5, defaultPiiTypes: [...ALL_PII_TYPES] });
  store().clearDetections();
});

describe('_addDetections overlap rule', () => {
  const cases = [
    { name: 'overlap 5 of a shorter 10: kept', held: [detection({ start: 15, end: 25 })], incoming: [streamed(10, 20)], kept: 1 },
    { name: 'overlap 6 of a shorter 10: dropped', held: [detection({ start: 15, end: 25 })], incoming: [streamed(10, 21)], kept: 0 },
    { name: 'spans that only touch: kept', held: [detection({ start: 0, end: 10 })], incoming: [streamed(10, 20)], kept: 1 },
    { name: 'a span inside a held one: dropped', held: [detection({ start: 0, end: 30 })], incoming: [streamed(10, 12)], kept: 0 },
    { name: 'a held span inside the incoming one: dropped', held: [detection({ start: 10, end: 12 })], incoming: [streamed(0, 30)], kept: 0 },
    { name: 'a zero-length incoming one: kept', held: [detection({ start: 0, end: 30 })], incoming: [streamed(10, 10)], kept: 1 },
    { name: 'against a zero-length held one: kept', held: [detection({ start: 10, end: 10 })], incoming: [streamed(5, 15)], kept: 1 },
    {
      name: 'a held one without original offsets, compared by start and end',
      held: [detection({ start: 100, end: 110, original_start: null, original_end: undefined })],
      incoming: [streamed(100, 110, { original_start: 100, original_end: 110 })],
      kept: 0,
    },
    {
      name: 'original offsets win over start and end',
      held: [detection({ start: 0, end: 10, original_start: 50, original_end: 60 })],
      incoming: [streamed(0, 10, { original_start: 0, original_end: 10 })],
      kept: 1,
    },
    { name: 'two overlapping ones of the same call: both kept', held: [], incoming: [streamed(0, 10), streamed(2, 10)], kept: 2 },
  ];

  it.each(cases)('$name', ({ held, incoming, kept }) => {
    store()._replaceDetections(held);
    store()._addDetections('ner', incoming);
    const { detections, detectionsCount } = store();
    expect(detections).toHaveLength(held.length + kept);
    expect(detectionsCount).toBe(held.length + kept);
  });

  it('gives each streamed detection a page-wide id and the pending status, in arrival order', () => {
    store()._addDetections('patterns', [streamed(0, 2), streamed(40, 42, { pii_type: 'EMAIL', confidence: 0.4 })]);
    store()._addDetections('ner', [streamed(1, 2), streamed(80, 82)]);
    const ids = store().detections.map((d) => Number(d.id.replace('local-', '')));
    expect(store().detections.every((d) => /^local-\d+$/.test(d.id) && d.status === 'pending')).toBe(true);
    // The dropped third detection still used up its number.
    expect(ids).toEqual([ids[0], ids[0] + 1, ids[0] + 3]);
    expect(store().detections[1]).toMatchObject({ pii_type: 'EMAIL', confidence: 0.4, start: 40, end: 42 });
    expect(store().detections[1]).not.toHaveProperty('cluster_id');
  });
});

describe('clearDetections', () => {
  it.each([
    { defaults: { defaultThreshold: 0.7, defaultPiiTypes: ['EMAIL'] }, threshold: 0.7, types: ['EMAIL'] },
    { defaults: { defaultThreshold: 0.5, defaultPiiTypes: [] }, threshold: 0.5, types: [...ALL_PII_TYPES] },
  ])('takes the review filters from the settings of the moment: %j', ({ defaults, threshold, types }) => {
    store()._addDetections('ner', [streamed(0, 1)]);
    store().toggleLabel('ACME');
    store().setViewMode('anonymized');
    useSettingsStore.setState(defaults);
    store().clearDetections();
    expect(store()).toMatchObject({
      detections: [],
      detectionsCount: 0,
      stage: 'idle',
      confidenceThreshold: threshold,
      enabledTypes: types,
      disabledLabels: [],
      viewMode: 'original',
    });
  });

  it('keeps the held filter lists when the reset gives the same entries, and gives new ones otherwise', () => {
    useSettingsStore.setState({ defaultThreshold: 0.5, defaultPiiTypes: ['EMAIL'] });
    store().clearDetections();
    const { enabledTypes, disabledLabels, warnings } = store();
    store().clearDetections();
    expect([store().enabledTypes, store().disabledLabels, store().warnings].map((list, index) => list === [enabledTypes, disabledLabels, warnings][index])).toEqual([
      true,
      true,
      true,
    ]);
    store().togglePiiType('PHONE');
    store().toggleLabel('ACME');
    store()._addWarning({ reason: 'unavailable', message: 'down' });
    store().clearDetections();
    expect(store()).toMatchObject({ enabledTypes: ['EMAIL'], disabledLabels: [], warnings: [] });
  });
});

describe('run actions', () => {
  it('_setComplete ends the run with the translated count', () => {
    store()._setDetecting(true);
    store()._setComplete(3, 1200);
    expect(store()).toMatchObject({ isDetecting: false, stage: 'complete', detectionsCount: 3, durationMs: 1200 });
    expect(store().stageMessage).toBe('Detection complete: 3 found.');
  });

  it('_setError ends the run with the message', () => {
    store()._setDetecting(true);
    store()._setError('boom');
    expect(store()).toMatchObject({ isDetecting: false, stage: 'error', stageMessage: 'boom', error: 'boom' });
  });

  it('_addWarning keeps the first warning of each reason', () => {
    store()._addWarning({ reason: 'slm_low_memory', message: 'first' });
    store()._addWarning({ reason: 'rule_budget_exhausted', message: '' });
    store()._addWarning({ reason: 'slm_low_memory', message: 'second' });
    expect(store().warnings).toEqual([
      { reason: 'slm_low_memory', message: 'first' },
      { reason: 'rule_budget_exhausted', message: '' },
    ]);
    store().dismissWarnings();
    expect(store().warnings).toEqual([]);
  });

  it('_updateDetection and _bulkUpdateStatus change only the named detections', () => {
    const [a, b, c] = [detection({ id: 'a', start: 0, end: 1 }), detection({ id: 'b', start: 2, end: 3 }), detection({ id: 'c', start: 4, end: 5 })];
    store()._replaceDetections([a, b, c]);
    store()._updateDetection('a', { pii_type: 'EMAIL' });
    store()._bulkUpdateStatus(['b', 'c', 'zzz'], 'confirmed');
    expect(store().detections.map((d) => [d.id, d.pii_type, d.status])).toEqual([
      ['a', 'EMAIL', 'pending'],
      ['b', 'PERSON', 'confirmed'],
      ['c', 'PERSON', 'confirmed'],
    ]);
  });
});

describe('review filters', () => {
  it('toggles a type off and back on at the end, and labels the same way', () => {
    store().setEnabledTypes(['PERSON', 'EMAIL']);
    store().togglePiiType('PERSON');
    store().togglePiiType('PERSON');
    store().toggleLabel('X');
    expect(store().enabledTypes).toEqual(['EMAIL', 'PERSON']);
    expect(store().disabledLabels).toEqual(['X']);
    store().setAllTypesEnabled(false);
    expect(store().enabledTypes).toEqual([]);
  });

  it('keeps a copy of the list it is given', () => {
    const types = ['PERSON'];
    store().setEnabledTypes(types);
    types.push('EMAIL');
    expect(store().enabledTypes).toEqual(['PERSON']);
  });
});
