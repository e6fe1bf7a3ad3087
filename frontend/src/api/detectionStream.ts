// The two requests that answer a detection run's event stream: the start of
// a run and its resumption after the last event taken. Both answer the raw
// response (the caller reads the stream); a connection failure is thrown.
import { backendAuthHeaders } from '../platform/backendIdentity';
import { apiPath, apiRoot, queryString } from './request';

const STREAM_HEADERS = { Accept: 'text/event-stream' };

function streamInit(method: string, signal: AbortSignal): RequestInit {
  return { method, signal, headers: { ...backendAuthHeaders(), ...STREAM_HEADERS } };
}

export function startUrl(documentId: string, force: boolean): string {
  return `${apiRoot()}${apiPath`/documents/${documentId}/detect`}${queryString([['force', force ? 'true' : null]])}`;
}

export function resumeUrl(documentId: string, runId: string, after: number): string {
  const query = new URLSearchParams([
    ['run_id', runId],
    ['after', String(after)],
  ]);
  return `${apiRoot()}${apiPath`/documents/${documentId}/detect/stream`}?${query.toString()}`;
}

export const detectionStream = {
  /** POST /documents/{id}/detect; `force` replaces a run the backend still holds for the document. */
  start: (documentId: string, force: boolean, signal: AbortSignal) =>
    fetch(startUrl(documentId, force), streamInit('POST', signal)),

  /** GET /documents/{id}/detect/stream: the events of the run after `after`. */
  resume: (documentId: string, runId: string, after: number, signal: AbortSignal) =>
    fetch(resumeUrl(documentId, runId, after), streamInit('GET', signal)),
};
