// Labels, sizes and the overall progress of the model download.
import type { ModelInfo } from '../api/records';

export interface ModelProgress {
  downloaded_bytes: number;
  total_bytes: number;
  status: string;
  percentage: number;
}

const TYPE_LABELS: Record<string, string> = {
  ner_flair_de: 'onboarding.models.flairDe',
  ner_flair_en: 'onboarding.models.flairEn',
  ner_gliner2: 'onboarding.models.gliner2',
  ner_gliner: 'onboarding.models.gliner2',
  ocr: 'onboarding.models.ocr',
};

/** The translation key of a model's label; a context model that is not the largest is the compact fallback. */
export function modelLabel(modelType: string, isFallback: boolean): string {
  if (modelType === 'slm') return isFallback ? 'onboarding.models.slmFallback' : 'onboarding.models.slm';
  return TYPE_LABELS[modelType] ?? 'onboarding.models.generic';
}

/** The name of the primary context model: the largest "slm" (the first of equal sizes), or null. */
export function primaryContextModel(models: Record<string, ModelInfo>): string | null {
  let best: [string, number] | null = null;
  for (const [name, info] of Object.entries(models)) {
    if (info.model_type === 'slm' && (best === null || info.size_mb > best[1])) best = [name, info.size_mb];
  }
  return best ? best[0] : null;
}

/** 1000 MB and more as GB with one decimal, smaller sizes in MB. */
export function formatModelSize(sizeMb: number): string {
  return sizeMb >= 1000 ? `${(sizeMb / 1000).toFixed(1)} GB` : `${sizeMb} MB`;
}

export const isModelDone = (info: ModelInfo, progress: ModelProgress | undefined): boolean =>
  info.downloaded || progress?.status === 'complete';

/** Done models, all models, and the whole percent of bytes done over every model's size. */
export function totalProgress(
  models: Record<string, ModelInfo>,
  progress: Record<string, ModelProgress>,
): { done: number; total: number; percent: number } {
  let totalBytes = 0;
  let doneBytes = 0;
  let done = 0;
  const entries = Object.entries(models);
  for (const [name, info] of entries) {
    const size = info.size_mb * 1_000_000;
    totalBytes += size;
    const own = progress[name];
    if (isModelDone(info, own)) {
      doneBytes += size;
      done += 1;
    } else if (own?.status === 'downloading') {
      doneBytes += own.downloaded_bytes;
    }
  }
  return { done, total: entries.length, percent: totalBytes === 0 ? 0 : Math.round((doneBytes / totalBytes) * 100) };
}
