// Renaming a placeholder label and taking it back: store the override, then
// anonymize the document again so the result shows it; undo the override when
// that fails. One change at a time in the whole panel (the store's `applying`).
import type { TFunction } from 'i18next';
import { toast } from 'sonner';
import type { MappingEntry } from '../api/records';
import { findRenamedPlaceholder } from './mappingGroups';
import { renameErrorKey } from './renameErrorKey';
import { findOverride, useEntityLabelStore, type EntityLabelOverride } from '../stores/entityLabelStore';

/** Anonymizes the open document again: the new mapping, or null when another anonymize overtook it; throws on failure. */
export type Reanonymize = () => Promise<MappingEntry[] | null>;

export interface LabelChangeContext {
  projectId: string;
  entry: MappingEntry;
  onReanonymize: Reanonymize;
  t: TFunction;
}

const store = () => useEntityLabelStore.getState();

/** The override the project holds for the entry, if any. */
export const overrideOf = (entry: MappingEntry) => findOverride(store().overrides, entry.pii_type, entry.original_text);

async function undoLabelChange(context: LabelChangeContext, previousLabel: string | undefined, saved: EntityLabelOverride | undefined) {
  const { projectId, entry } = context;
  if (previousLabel === undefined) {
    if (saved) await store().remove(projectId, saved.id);
  } else {
    await store().upsert(projectId, { pii_type: entry.pii_type, surface: entry.original_text, label: previousLabel });
  }
}

/** Anonymizes again and says what changed; a failed re-anonymization undoes the label change. */
export async function reapplyLabel(
  context: LabelChangeContext,
  previousLabel: string | undefined,
  saved: EntityLabelOverride | undefined,
): Promise<void> {
  const { entry, onReanonymize, t } = context;
  let mapping: MappingEntry[] | null;
  try {
    mapping = await onReanonymize();
  } catch {
    try {
      await undoLabelChange(context, previousLabel, saved);
    } catch {
      toast.error(t('anonymize.renameRevertFailed'));
      return;
    }
    toast.error(t('anonymize.renameReverted'));
    return;
  }
  if (mapping === null) return;
  const renamed = findRenamedPlaceholder(mapping, entry);
  if (renamed) toast.success(t('anonymize.renameApplied', { newPlaceholder: renamed, oldPlaceholder: entry.placeholder }));
  else toast.success(t('anonymize.renameSaved'));
}

/**
 * Saves the typed label (trimmed, as typed) and applies it. `onStored` runs
 * once the override is stored, before re-application; a refused save leaves
 * everything as it was. Answers whether the label was stored.
 */
export async function saveLabel(context: LabelChangeContext, text: string, onStored: () => void): Promise<boolean> {
  const label = text.trim();
  if (label === '' || store().applying) return false;
  const { projectId, entry, t } = context;
  store().setApplying(true);
  try {
    const previousLabel = overrideOf(entry)?.label;
    let saved: EntityLabelOverride;
    try {
      saved = await store().upsert(projectId, { pii_type: entry.pii_type, surface: entry.original_text, label });
    } catch (failure) {
      toast.error(t(renameErrorKey(failure)));
      return false;
    }
    onStored();
    await reapplyLabel(context, previousLabel, saved);
    return true;
  } finally {
    store().setApplying(false);
  }
}

/** Removes the entry's override and applies the default label again. */
export async function resetLabel(context: LabelChangeContext): Promise<void> {
  const override = overrideOf(context.entry);
  if (!override || store().applying) return;
  const { projectId, t } = context;
  store().setApplying(true);
  try {
    try {
      await store().remove(projectId, override.id);
    } catch (failure) {
      toast.error(t(renameErrorKey(failure)));
      return;
    }
    await reapplyLabel(context, override.label, undefined);
  } finally {
    store().setApplying(false);
  }
}
