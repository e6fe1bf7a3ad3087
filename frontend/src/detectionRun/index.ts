// The page's detection run over the backend's event stream.
export { cancelActiveDetection, confirmLeaveRunningDetection } from './activeRun';
export { BACKOFF_BASE_MS, BACKOFF_CAP_MS, NO_PROGRESS_LIMIT_MS, backoffDelay } from './backoff';
export type { RunOutcome } from './runState';
export { parseSseBlocks, SseBuffer, type SseBlock } from './sseParser';
export { startDetection } from './startDetection';
export { cancelDetection, useDetectionRun } from './useDetectionRun';
