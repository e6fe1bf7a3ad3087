import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';

/**
 * Copying from a component: writes with the page's own clipboard and says
 * whether it worked. Text that must reach the system clipboard through the
 * host goes through writeClipboardText instead.
 */
export function useClipboard(successKey = 'toast.copied'): { copyToClipboard: (text: string) => Promise<void> } {
  const { t } = useTranslation();
  const copyToClipboard = useCallback(
    async (text: string) => {
      try {
        await navigator.clipboard.writeText(text);
        toast.success(t(successKey));
      } catch {
        toast.error(t('toast.copyFailed'));
      }
    },
    [t, successKey],
  );
  return { copyToClipboard };
}
