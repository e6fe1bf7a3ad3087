// Loaded on demand: the Settings tab, with the Data & Privacy sections handed
// in from their feature folders.
import { FileCheck, Lock, ScrollText } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CRASH_REPORTS_ICON, CrashReportsSection } from '../dataProtection/CrashReportsSection';
import { DataSecuritySection } from '../dataProtection/DataSecuritySection';
import { MappingSection } from '../dataProtection/MappingSection';
import { MoveMachineWizard, type MachinePath } from '../dataProtection/MoveMachineWizard';
import { ProcessingLogSection } from '../dataProtection/ProcessingLogSection';
import { INTEGRATIONS_ICON, IntegrationsSection } from '../integrations/IntegrationsSection';
import { MappingExportButton } from '../mapping/MappingExportButton';
import { SettingsSection } from '../settings/SettingsSection';
import { SettingsTab as SettingsFrame } from '../settings/SettingsTab';
import { useProjectStore } from '../stores/projectStore';

export function SettingsTab() {
  const { t } = useTranslation();
  const hasProjects = useProjectStore((state) => state.projects.length > 0);
  const [wizard, setWizard] = useState<{ open: boolean; path?: MachinePath }>({ open: false });
  const openWizard = (path?: MachinePath) => setWizard({ open: true, path });

  return (
    <>
      <SettingsFrame
        privacy={{
          dataSecurity: (
            <SettingsSection icon={Lock} title={t('settings.dataSecurity')} hint={t('settings.dataSecurityHint')}>
              <DataSecuritySection onOpenWizard={() => openWizard('new')} />
            </SettingsSection>
          ),
          onOpenMoveMachine: () => openWizard(),
          mappingExport: hasProjects && (
            <SettingsSection icon={FileCheck} title={t('settings.compliance')} hint={t('settings.complianceHint')}>
              <MappingSection
                renderExportButton={(project, disabled) => <MappingExportButton projectId={project.id} projectName={project.name} disabled={disabled} />}
              />
            </SettingsSection>
          ),
          processingLog: (
            <SettingsSection icon={ScrollText} title={t('processingLog.title')} hint={t('processingLog.hint')}>
              <ProcessingLogSection />
            </SettingsSection>
          ),
          crashReports: (
            <SettingsSection icon={CRASH_REPORTS_ICON} title={t('settings.crashReports.title')} hint={t('settings.crashReports.hint')}>
              <CrashReportsSection />
            </SettingsSection>
          ),
          integrations: (
            <SettingsSection icon={INTEGRATIONS_ICON} title={t('settings.integrations.title')} hint={t('settings.integrations.hint')}>
              <IntegrationsSection />
            </SettingsSection>
          ),
        }}
      />
      <MoveMachineWizard open={wizard.open} onOpenChange={(open) => setWizard((current) => ({ ...current, open }))} initialPath={wizard.path} />
    </>
  );
}
