import { useTranslation } from 'react-i18next';
import { Toaster as Sonner } from 'sonner';
import { useThemeStore } from '../../stores/themeStore';

// Shown at once, one above the other (an export can tell several things:
// saved, layout kept, parts removed); a further one comes as one of them goes,
// so the notices never cover more of the window than three.
const VISIBLE_TOASTS = 3;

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
