// Loaded on demand: the Settings tab, with the Data & Privacy sections that
// live in their own feature folders handed in.
import { useTranslation } from 'react-i18next';
import { INTEGRATIONS_ICON, IntegrationsSection } from '../integrations/IntegrationsSection';
import { SettingsSection } from '../settings/SettingsSection';
import { SettingsTab as SettingsPage } from '../settings/SettingsTab';

export function SettingsTab() {
  const { t } = useTranslation();
  return (
    <SettingsPage
      privacy={{
        integrations: (
          <SettingsSection icon={INTEGRATIONS_ICON} title={t('settings.integrations.title')} hint={t('settings.integrations.hint')}>
            <IntegrationsSection />
          </SettingsSection>
        ),
      }}
    />
  );
}
