// The result flags of an export, read from the answer's headers.
import type { ExportResult, InteractiveRemoved } from './records';

const INTERACTIVE_COUNTS = ['links', 'form_fields', 'annotations', 'active_content', 'attachments'] as const;

const noneRemoved = (invalid: boolean): InteractiveRemoved => ({
  links: 0,
  form_fields: 0,
  annotations: 0,
  active_content: 0,
  attachments: 0,
  invalid,
});

/** Reads X-Veskor-Interactive-Removed; anything but an object of the five non-negative safe integers is invalid. */
export function parseInteractiveRemoved(header: string | null): InteractiveRemoved {
  if (header === null) return noneRemoved(false);
  let value: unknown;
  try {
    value = JSON.parse(header);
  } catch {
    return noneRemoved(true);
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return noneRemoved(true);
  const record = value as Record<string, unknown>;
  if (Object.keys(record).some((key) => !(INTERACTIVE_COUNTS as readonly string[]).includes(key))) return noneRemoved(true);
  const result = noneRemoved(false);
  for (const name of INTERACTIVE_COUNTS) {
    const count = record[name] ?? 0;
    if (typeof count !== 'number' || !Number.isSafeInteger(count) || count < 0) return noneRemoved(true);
    result[name] = count;
  }
  return result;
}

/** Reads X-Veskor-Warning-Codes: a JSON array keeps its strings; other JSON gives none; non-JSON one marker code. */
export function parseWarningCodes(header: string | null): string[] {
  if (header === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(header);
  } catch {
    return ['QUALITY_METADATA_INVALID'];
  }
  return Array.isArray(value) ? value.filter((code): code is string => typeof code === 'string') : [];
}

function countHeader(header: string | null): number {
  if (header === null) return 0;
  const count = Number(header);
  return Number.isNaN(count) ? 0 : count;
}

export function readExportResult(headers: Headers, blob: Blob): ExportResult {
  return {
    blob,
    layoutAdjusted: headers.get('X-Veskor-Layout-Adjusted') === '1',
    redactedScan: headers.get('X-Veskor-Redacted-Scan') === '1',
    renameNotApplied: headers.get('X-Veskor-Rename-Not-Applied') === '1',
    attachmentsReplaced: countHeader(headers.get('X-Veskor-Attachments-Replaced')),
    interactiveRemoved: parseInteractiveRemoved(headers.get('X-Veskor-Interactive-Removed')),
    qualityStatus: headers.get('X-Veskor-Quality-Status') ?? 'unverified',
    warningCodes: parseWarningCodes(headers.get('X-Veskor-Warning-Codes')),
  };
}
