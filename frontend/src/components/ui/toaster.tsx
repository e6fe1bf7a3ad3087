import { useTranslation } from 'react-i18next';
import { Toaster as Sonner } from 'sonner';
import { useThemeStore } from '../../stores/themeStore';

/** The toast area at the bottom right, in the theme in force. */
export function Toaster() {
  const { t } = useTranslation();
  const resolvedTheme = useThemeStore((state) => state.resolvedTheme);
  return (
    <Sonner
      position="bottom-right"
      theme={resolvedTheme}
      richColors
      closeButton
      containerAriaLabel={t('toast.notifications')}
      // A description of several lines (an import's problems, one per row) keeps its lines.
      toastOptions={{ closeButtonAriaLabel: t('common.close'), classNames: { description: 'whitespace-pre-line' } }}
    />
  );
}
