// The mapping panel's groups and the placeholders a rename replaced.
import type { MappingEntry } from '../api/records';
import { normalizeSurface } from '../detection/placeholders';

export interface MappingGroupData {
  type: string;
  entries: MappingEntry[];
}

export const isActiveEntry = (entry: MappingEntry) => !entry.superseded_by;

/** Active entries by type: larger groups first; equal sizes in the order their type first occurs; entries in mapping order. */
export function groupMapping(mapping: readonly MappingEntry[]): MappingGroupData[] {
  const groups = new Map<string, MappingEntry[]>();
  for (const entry of mapping) {
    if (!isActiveEntry(entry)) continue;
    const list = groups.get(entry.pii_type);
    if (list) list.push(entry);
    else groups.set(entry.pii_type, [entry]);
  }
  return [...groups]
    .map(([type, entries]) => ({ type, entries }))
    .sort((a, b) => b.entries.length - a.entries.length);
}

/** For every placeholder, the placeholders whose entries it superseded, in mapping order. */
export function supersededLists(mapping: readonly MappingEntry[]): Map<string, string[]> {
  const lists = new Map<string, string[]>();
  for (const entry of mapping) {
    if (!entry.superseded_by) continue;
    const list = lists.get(entry.superseded_by);
    if (list) list.push(entry.placeholder);
    else lists.set(entry.superseded_by, [entry.placeholder]);
  }
  return lists;
}

/** The placeholder that now stands for the entry after a re-anonymization, when it changed. */
export function findRenamedPlaceholder(newMapping: readonly MappingEntry[], entry: MappingEntry): string | undefined {
  const replaced = newMapping.find((candidate) => candidate.placeholder === entry.placeholder && candidate.superseded_by);
  if (replaced?.superseded_by) return replaced.superseded_by;
  const original = normalizeSurface(entry.original_text);
  const current = newMapping.find(
    (candidate) =>
      isActiveEntry(candidate) &&
      candidate.pii_type === entry.pii_type &&
      normalizeSurface(candidate.original_text) === original,
  );
  return current && current.placeholder !== entry.placeholder ? current.placeholder : undefined;
}
