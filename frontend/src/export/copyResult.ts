// Copying the anonymized result with the page's own clipboard.
import type { TFunction } from 'i18next';
import { toast } from 'sonner';
import { useUIStore } from '../stores/uiStore';
import { LLM_PROMPT_PREFIX } from './llmPrompt';

/** Writes the text; the round trip counts as started only once the write succeeded. */
async function copyText(text: string, t: TFunction): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    toast.error(t('toast.copyFailed'));
    return false;
  }
  useUIStore.getState().markCopiedForLLM();
  return true;
}

export async function copyPlain(anonymizedText: string, t: TFunction): Promise<void> {
  if (await copyText(anonymizedText, t)) toast.success(t('anonymize.copiedPlain'));
}

/** Copies the text behind the instruction that keeps a language model from touching the placeholders. */
export async function copyForLlm(anonymizedText: string, t: TFunction): Promise<void> {
  if (!(await copyText(LLM_PROMPT_PREFIX + anonymizedText, t))) return;
  toast.success(t('anonymize.copiedHint'), {
    action: { label: t('tabs.deanonymize'), onClick: () => useUIStore.getState().setActiveTab('deanonymize') },
  });
}
