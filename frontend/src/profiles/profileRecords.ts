// Profiles and rules as the backend answers them, read defensively: a field
// of the wrong kind reads as empty rather than breaking the view.
import type { JsonObject } from '../api/records';

export interface Profile {
  id: string;
  name: string;
  pii_types: string[];
  threshold: number;
  detection_language: string;
  detection_depth: string;
  public_authorities_are_pii: boolean;
  rule_ids: string[];
}

/** What the profile match needs of a rule. */
export interface RuleState {
  id: string;
  enabled: boolean;
}

export interface ApplyProfileResult {
  missing_rule_ids: string[];
}

export interface ApplyPresetResult {
  rules_disabled: number;
}

const textList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : [];

const idOf = (value: unknown): string | null =>
  typeof value === 'string' ? value : typeof value === 'number' ? String(value) : null;

export function readProfile(record: JsonObject): Profile | null {
  const id = idOf(record.id);
  if (id === null) return null;
  return {
    id,
    name: typeof record.name === 'string' ? record.name : '',
    pii_types: textList(record.pii_types),
    threshold: typeof record.threshold === 'number' ? record.threshold : Number.NaN,
    detection_language: typeof record.detection_language === 'string' ? record.detection_language : '',
    detection_depth: typeof record.detection_depth === 'string' ? record.detection_depth : '',
    public_authorities_are_pii: record.public_authorities_are_pii === true,
    rule_ids: Array.isArray(record.rule_ids) ? record.rule_ids.map(idOf).filter((entry): entry is string => entry !== null) : [],
  };
}

export function readRule(record: JsonObject): RuleState | null {
  const id = idOf(record.id);
  return id === null ? null : { id, enabled: record.enabled === true };
}

const present = <T>(entry: T | null): entry is T => entry !== null;

export const readProfiles = (records: readonly JsonObject[] | undefined): Profile[] =>
  (records ?? []).map(readProfile).filter(present);

export const readRules = (records: readonly JsonObject[] | undefined): RuleState[] =>
  (records ?? []).map(readRule).filter(present);
