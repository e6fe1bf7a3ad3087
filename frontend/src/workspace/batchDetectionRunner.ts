// The detection runner a batch drives: the page's one detection run. Its code
// arrives with the document viewer, so it is fetched here on the first use.
import type { DetectionRunner } from '../stores/batchStore';

export const batchDetectionRunner: DetectionRunner = async (documentId) => {
  const { startDetection } = await import('../detectionRun/startDetection');
  return startDetection(documentId);
};
