// The requests behind the API client: their URLs, headers and error mapping.
import { backendAuthHeaders } from '../platform/backendIdentity';
import { throwApiError } from './apiError';
import { isAbortError } from './latest-operation';

/** The backend is the page's own origin. */
export function getApiBase(): string {
  return '';
}

export function apiRoot(): string {
  return `${getApiBase()}/api`;
}

/**
 * One path segment made from an identifier. Every character that could end
 * the segment or start a query is percent-encoded; a dot segment cannot be
 * made safe that way (URL parsing resolves "%2e" as "."), so it is refused.
 */
export function pathSegment(value: string | number): string {
  const text = String(value);
  if (text === '' || text === '.' || text === '..') {
    throw new TypeError(`not a usable identifier for an API path: "${text}"`);
  }
  return encodeURIComponent(text);
}

/** A path template whose interpolated values are identifiers: `apiPath\`/documents/${id}\``. */
export function apiPath(parts: TemplateStringsArray, ...ids: (string | number)[]): string {
  return parts.reduce((path, part, index) => path + part + (index < ids.length ? pathSegment(ids[index]) : ''), '');
}

/** "?a=1&b=2" of the pairs whose value is set and not empty, in order; "" without any. */
export function queryString(pairs: [string, string | number | boolean | null | undefined][]): string {
  const query = new URLSearchParams();
  for (const [name, value] of pairs) {
    if (value === undefined || value === null || value === '') continue;
    query.append(name, String(value));
  }
  const text = query.toString();
  return text === '' ? '' : `?${text}`;
}

/** The failure of a request that never reached the backend. */
export function networkError(url: string, failure: unknown): Error {
  const description = failure instanceof Error ? `${failure.name}: ${failure.message}` : String(failure);
  return new Error(`[fetch ${url}] ${description}`);
}

async function send(url: string, init: RequestInit, rewriteNetworkErrors: boolean): Promise<Response> {
  try {
    return await fetch(url, init);
  } catch (failure) {
    if (!rewriteNetworkErrors || isAbortError(failure)) throw failure;
    throw networkError(url, failure);
  }
}

export interface RequestOptions {
  method?: string;
  body?: BodyInit | null;
  signal?: AbortSignal;
  headers?: Record<string, string>;
}

function mergedHeaders(...sources: Record<string, string>[]): Headers {
  const headers = new Headers();
  for (const source of sources) for (const [name, value] of Object.entries(source)) headers.set(name, value);
  return headers;
}

/** A JSON request below /api; every success carries a JSON body. */
export async function request<T>(path: string, options: RequestOptions = {}): Promise<T> {
  const url = apiRoot() + path;
  const response = await send(
    url,
    {
      method: options.method ?? 'GET',
      body: options.body ?? null,
      signal: options.signal,
      headers: mergedHeaders({ 'Content-Type': 'application/json' }, backendAuthHeaders(), options.headers ?? {}),
    },
    true,
  );
  if (!response.ok) await throwApiError(response, 'Unknown error');
  return (await response.json()) as T;
}

/** A JSON body for `request`. */
export function jsonBody(value: unknown): string {
  return JSON.stringify(value);
}

/** A file the backend makes; a network failure reaches the caller unchanged. */
export async function downloadBlob(path: string, fallback: string): Promise<Blob> {
  const response = await send(apiRoot() + path, { headers: mergedHeaders(backendAuthHeaders()) }, false);
  if (!response.ok) await throwApiError(response, fallback);
  return response.blob();
}

/** A plain GET whose answer the caller reads itself (headers and body); a network failure reaches it unchanged. */
export async function fetchRaw(path: string, init: RequestInit = {}): Promise<Response> {
  return send(apiRoot() + path, { ...init, headers: mergedHeaders(backendAuthHeaders(), (init.headers as Record<string, string>) ?? {}) }, false);
}

export interface UploadOptions {
  fields?: Record<string, string | undefined>;
  signal?: AbortSignal;
  fallback: string;
  /** The type of a file whose own type is empty. */
  defaultType?: string;
  /** False where a network failure should reach the caller unchanged. */
  rewriteNetworkErrors?: boolean;
}

/** A multipart upload of one file under the field "file", read into memory first. */
export async function uploadFile<T>(path: string, file: File, options: UploadOptions): Promise<T> {
  const bytes = await file.arrayBuffer();
  const form = new FormData();
  form.append('file', new File([bytes], file.name, { type: file.type || (options.defaultType ?? 'application/octet-stream') }));
  for (const [name, value] of Object.entries(options.fields ?? {})) {
    if (value !== undefined) form.append(name, value);
  }
  const url = apiRoot() + path;
  const response = await send(
    url,
    { method: 'POST', body: form, signal: options.signal, headers: mergedHeaders(backendAuthHeaders()) },
    options.rewriteNetworkErrors ?? true,
  );
  if (!response.ok) await throwApiError(response, options.fallback);
  return (await response.json()) as T;
}
