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
      toastOptions={{ closeButtonAriaLabel: t('common.close') }}
    />
  );
}
