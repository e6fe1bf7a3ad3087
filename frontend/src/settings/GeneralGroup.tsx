// The General group: interface language, appearance, and the about section.
import { BookOpen, FolderOpen, Globe, Info, Mail, MonitorSmartphone } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { Button } from '../components/ui/button';
import { LOGS_FOLDER_HINT, openExternalUrl, openLogsDirectory } from '../platform/desktopServices';
import { isDesktop } from '../platform/hostChannel';
import { useAppVersion } from '../hooks/useAppVersion';
import { MAKER_WEB_HOST, SUPPORT_MAIL_URL } from '../product';
import { useSettingsStore } from '../stores/settingsStore';
import { useTourStore } from '../stores/tourStore';
import { useThemeStore } from '../stores/themeStore';
import { ReleaseNotesDialog } from './ReleaseNotesDialog';
import { saveSetting } from './saveSetting';
import { SettingsSection } from './SettingsSection';
import { selectClass, selectWrapperClass } from './controls';
import { chooseTheme } from '../theme/chooseTheme';
import { Select, SelectItem } from '../components/ui/select';

// Language names are shown in their own language, never translated.
const UI_LANGUAGES = [
  { value: 'en', label: 'English' },
  { value: 'de', label: 'Deutsch' },
] as const;

const THEMES = ['system', 'light', 'dark'] as const;
const THEME_LABELS = { system: 'settings.themeSystem', light: 'settings.themeLight', dark: 'settings.themeDark' } as const;

/** The legal pages of the maker's web site in the view language. */
export function legalLinks(resolvedLanguage: string): { key: string; url: string }[] {
  const german = resolvedLanguage.startsWith('de');
  const page = (de: string, en: string) => `https://${MAKER_WEB_HOST}${german ? de : en}`;
  return [
    { key: 'settings.legalTerms', url: page('/de/agb', '/en/terms') },
    { key: 'settings.legalPrivacy', url: page('/de/datenschutz', '/en/privacy') },
    { key: 'settings.legalImprint', url: page('/de/impressum', '/en/impressum') },
  ];
}


export function GeneralGroup() {
  const { t, i18n } = useTranslation();
  const startTour = useTourStore((state) => state.start);
  const uiLanguage = useSettingsStore((state) => state.uiLanguage);
  const crashReportingAvailable = useSettingsStore((state) => state.crashReportingAvailable);
  const theme = useThemeStore((state) => state.theme);
  const version = useAppVersion();
  const [notesOpen, setNotesOpen] = useState(false);

  const openLogs = async () => {
    if (!(await openLogsDirectory())) toast.info(t('settings.logsPathHint', { path: LOGS_FOLDER_HINT }));
  };

  return (
    <>
      <SettingsSection icon={Globe} title={t('settings.language')} hint={t('settings.languageHint')}>
        <Select
          aria-label={t('settings.language')}
          className={selectClass} wrapperClassName={selectWrapperClass}
          value={uiLanguage}
          onValueChange={(value) => void saveSetting('ui_language', value)}
        >
          {UI_LANGUAGES.map((language) => (
            <SelectItem key={language.value} value={language.value}>
              {language.label}
            </SelectItem>
          ))}
        </Select>
      </SettingsSection>
      <hr />
      <SettingsSection icon={MonitorSmartphone} title={t('settings.theme')} hint={t('settings.themeHint')}>
        <Select
          aria-label={t('settings.theme')}
          className={selectClass} wrapperClassName={selectWrapperClass}
          value={theme}
          onValueChange={(value) => chooseTheme(value as (typeof THEMES)[number])}
        >
          {THEMES.map((value) => (
            <SelectItem key={value} value={value}>
              {t(THEME_LABELS[value])}
            </SelectItem>
          ))}
        </Select>
      </SettingsSection>
      <hr />
      <SettingsSection icon={Info} title={t('settings.about')}>
        <div className="flex items-center gap-3">
          <span className="rounded-full border px-2 py-0.5 text-xs">{t('settings.version', { version: version || '–' })}</span>
          <button type="button" className="text-xs underline" onClick={() => setNotesOpen(true)}>
            {t('settings.whatsNew')}
          </button>
        </div>
        <p className="text-sm text-muted-foreground">{t('settings.localPromise')}</p>
        {crashReportingAvailable && <p className="text-sm text-muted-foreground">{t('settings.localPromiseCrashNote')}</p>}
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" size="sm" onClick={startTour}>
            <BookOpen className="size-3.5" />
            {t('settings.showTour')}
          </Button>
          <Button variant="outline" size="sm" onClick={() => void openExternalUrl(SUPPORT_MAIL_URL)}>
            <Mail className="size-3.5" />
            {t('settings.contactSupport')}
          </Button>
          {isDesktop() && (
            <Button variant="outline" size="sm" onClick={() => void openLogs()}>
              <FolderOpen className="size-3.5" />
              {t('settings.openLogs')}
            </Button>
          )}
        </div>
        <div className="flex flex-wrap gap-3">
          {legalLinks(i18n.resolvedLanguage ?? i18n.language ?? 'en').map((link) => (
            <button key={link.key} type="button" className="text-xs underline" onClick={() => void openExternalUrl(link.url)}>
              {t(link.key)}
            </button>
          ))}
        </div>
      </SettingsSection>
      <ReleaseNotesDialog open={notesOpen} onOpenChange={setNotesOpen} />
    </>
  );
}
