import { beforeEach, describe, expect, it } from 'vitest';
import type { JsonObject } from '../api/records';
import { useDetectionStore } from './detectionStore';
import { applyDocumentQuality } from './applyDocumentQuality';

const inputs = { language: 'de', depth: 'fast', publicAuthoritiesArePii: false, ruleSig: 'r1,r2' };

beforeEach(() => useDetectionStore.getState().clearDetections());

describe('applyDocumentQuality', () => {
  it.each([
    {
      name: 'without quality only the inputs are taken',
      record: { detection_inputs: inputs, quality: null },
      detectedInputs: inputs,
      warnings: [],
    },
    {
      name: 'extraction warnings stay out, detection warnings come in with their message',
      record: {
        detection_inputs: null,
        quality: {
          warnings: [
            { stage: 'extraction', code: 'OCR_USED', message: 'scanned' },
            { stage: 'detection', code: 'MODEL_SKIPPED', message: 'model missing' },
            { stage: 'detection', code: 'NO_MESSAGE' },
          ],
          rule_budget_exhausted: false,
          unresolved_surfaces: [],
        },
      },
      detectedInputs: null,
      warnings: [
        { reason: 'MODEL_SKIPPED', message: 'model missing' },
        { reason: 'NO_MESSAGE', message: '' },
      ],
    },
    {
      name: 'an exhausted rule budget is one warning, also when a quality warning has that code',
      record: {
        detection_inputs: null,
        quality: {
          warnings: [{ stage: 'rules', code: 'rule_budget_exhausted', message: 'budget' }],
          rule_budget_exhausted: true,
          unresolved_surfaces: [],
        },
      },
      detectedInputs: null,
      warnings: [{ reason: 'rule_budget_exhausted', message: 'budget' }],
    },
    {
      name: 'unresolved surfaces add the unverified warning after the budget warning',
      record: {
        detection_inputs: inputs,
        quality: { warnings: [], rule_budget_exhausted: true, unresolved_surfaces: ['Müller'] },
      },
      detectedInputs: inputs,
      warnings: [
        { reason: 'rule_budget_exhausted', message: '' },
        { reason: 'unverified_surfaces', message: '' },
      ],
    },
  ])('$name', ({ record, detectedInputs, warnings }) => {
    applyDocumentQuality(record as { detection_inputs: JsonObject | null; quality: JsonObject | null });
    expect(useDetectionStore.getState()).toMatchObject({ detectedInputs, warnings });
  });
});
