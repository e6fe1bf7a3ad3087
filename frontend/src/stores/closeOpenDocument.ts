// Closing the open document: the document, its detections and its result go together.
import { useAnonymizationStore } from '../anonymization/useAnonymizationStore';
import { useDetectionStore } from './detectionStore';
import { useDocumentStore } from './documentStore';

export function closeOpenDocument(): void {
  useDocumentStore.getState().clearDocument();
  useDetectionStore.getState().clearDetections();
  useAnonymizationStore.getState().clearAnonymization();
}
