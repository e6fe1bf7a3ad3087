import { useTranslation } from 'react-i18next';
import { Toaster as Sonner } from 'sonner';
import { useThemeStore } from '../../stores/themeStore';

// An export can tell several things at once (saved, layout kept, parts removed).
const VISIBLE_TOASTS = 5;

/**
 * The toast area at the bottom right, in the theme in force. Toasts stand one
 * above the other, each readable in full: none lies under another.
 */
export function Toaster() {
  const { t } = useTranslation();
  const resolvedTheme = useThemeStore((state) => state.resolvedTheme);
  return (
    <Sonner
      position="bottom-right"
      theme={resolvedTheme}
      richColors
      closeButton
      expand
      visibleToasts={VISIBLE_TOASTS}
      containerAriaLabel={t('toast.notifications')}
      // A description of several lines (an import's problems, one per row) keeps its lines.
      toastOptions={{ closeButtonAriaLabel: t('common.close'), classNames: { description: 'whitespace-pre-line' } }}
    />
  );
}
