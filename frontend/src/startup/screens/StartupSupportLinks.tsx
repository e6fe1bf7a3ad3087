import { useTranslation } from 'react-i18next';
import { isDesktop } from '../../platform/hostChannel';
import { openExternalUrl, openLogsDirectory } from '../../platform/desktopServices';
import { SUPPORT_MAIL_URL } from '../../product';
import { Button } from '../../components/ui/button';

/** The two support buttons under a start-up or failure screen. */
export function StartupSupportLinks() {
  const { t } = useTranslation();
  return (
    <div className="flex items-center justify-center gap-2">
      {isDesktop() && (
        <Button variant="ghost" size="sm" onClick={() => void openLogsDirectory()}>
          {t('settings.openLogs')}
        </Button>
      )}
      <Button variant="ghost" size="sm" onClick={() => void openExternalUrl(SUPPORT_MAIL_URL)}>
        {t('settings.contactSupport')}
      </Button>
    </div>
  );
}
