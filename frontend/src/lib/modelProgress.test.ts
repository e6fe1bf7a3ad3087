import { describe, expect, it } from 'vitest';
import type { ModelInfo } from '../api/records';
import { formatModelSize, modelLabel, primaryContextModel, totalProgress, type ModelProgress } from './modelProgress';

const model = (size_mb: number, downloaded = false, model_type = 'ner_gliner2'): ModelInfo => ({ downloaded, model_type, size_mb });
const progress = (status: string, downloaded_bytes = 0): ModelProgress => ({ status, downloaded_bytes, total_bytes: 0, percentage: 0 });

const progressCases: { name: string; models: Record<string, ModelInfo>; progress: Record<string, ModelProgress>; result: ReturnType<typeof totalProgress> }[] = [
    { name: 'no models', models: {}, progress: {}, result: { done: 0, total: 0, percent: 0 } },
    { name: 'one present, one waiting', models: { a: model(100, true), b: model(300) }, progress: {}, result: { done: 1, total: 2, percent: 25 } },
    {
      name: 'bytes of a running download count',
      models: { a: model(100), b: model(100) },
      progress: { a: progress('downloading', 50_000_000) },
      result: { done: 0, total: 2, percent: 25 },
    },
    {
      name: 'a finished download counts its full size',
      models: { a: model(100), b: model(100) },
      progress: { a: progress('complete', 3), b: progress('downloading', 1_000_000) },
      result: { done: 1, total: 2, percent: 51 },
    },
    {
      name: 'bytes of a failed download do not count',
      models: { a: model(100), b: model(100) },
      progress: { a: progress('error', 90_000_000) },
      result: { done: 0, total: 2, percent: 0 },
    },
];

describe('totalProgress', () => {
  it.each(progressCases)('$name', ({ models, progress: known, result }) => {
    expect(totalProgress(models, known)).toEqual(result);
  });
});

describe('model labels and sizes', () => {
  it('labels the smaller context model as the fallback', () => {
    const models = { big: model(2000, false, 'slm'), small: model(900, false, 'slm'), same: model(2000, false, 'slm') };
    expect(primaryContextModel(models)).toBe('big');
    expect(modelLabel('slm', false)).toBe('onboarding.models.slm');
    expect(modelLabel('slm', true)).toBe('onboarding.models.slmFallback');
    expect(modelLabel('ner_gliner', false)).toBe('onboarding.models.gliner2');
    expect(modelLabel('whisper', false)).toBe('onboarding.models.generic');
  });

  it.each([
    [450, '450 MB'],
    [1234, '1.2 GB'],
    [1000, '1.0 GB'],
    [999, '999 MB'],
  ])('%d MB shows %s', (size, text) => {
    expect(formatModelSize(size)).toBe(text);
  });
});
