// Carries what the backend knows about a document's last detection into the
// detection store: the inputs it ran with and the warnings it left.
import type { DocumentRecord, JsonObject } from '../api/records';
import { useDetectionStore } from './detectionStore';

interface QualityWarning {
  stage?: unknown;
  code?: unknown;
  message?: unknown;
}

const asList = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

/** Sets the detected inputs and adds the detection's warnings; extraction warnings stay with the viewer. */
export function applyDocumentQuality(record: Pick<DocumentRecord, 'detection_inputs' | 'quality'>): void {
  const store = useDetectionStore.getState();
  if (record.detection_inputs) store.setDetectedInputs(record.detection_inputs);
  const quality: JsonObject | null | undefined = record.quality;
  if (!quality) return;
  for (const entry of asList(quality.warnings) as QualityWarning[]) {
    if (!entry || entry.stage === 'extraction') continue;
    store._addWarning({
      reason: String(entry.code ?? ''),
      message: typeof entry.message === 'string' ? entry.message : '',
    });
  }
  if (quality.rule_budget_exhausted === true) store._addWarning({ reason: 'rule_budget_exhausted', message: '' });
  if (asList(quality.unresolved_surfaces).length > 0) store._addWarning({ reason: 'unverified_surfaces', message: '' });
}
