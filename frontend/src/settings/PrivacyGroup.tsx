// The Data & Privacy group. Its sections come from their own modules; a
// section not yet built leaves its place empty.
import { MonitorSmartphone } from 'lucide-react';
import { Fragment, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { isDesktop } from '../platform/hostChannel';
import { useSettingsStore } from '../stores/settingsStore';
import { SettingsSection } from './SettingsSection';

/**
 * The places of the group's sections, in order. Each slot holds its section
 * once that section exists; until then it is left out.
 */
export interface PrivacySlots {
  /** Key backup and restore, restorability check, deletion of all data. */
  dataSecurity?: ReactNode;
  /** Opens the move-machine wizard; absent while this build has no wizard. */
  onOpenMoveMachine?: () => void;
  /** Mapping export, destruction and certificate. */
  mappingExport?: ReactNode;
  /** The processing log. */
  processingLog?: ReactNode;
  /** Crash-report consent, shown only where crash reporting is available. */
  crashReports?: ReactNode;
  /** Integrations (IntegrationsSection), shown only in the desktop host. */
  integrations?: ReactNode;
}

export function PrivacyGroup({ dataSecurity, onOpenMoveMachine, mappingExport, processingLog, crashReports, integrations }: PrivacySlots) {
  const { t } = useTranslation();
  const crashReportingAvailable = useSettingsStore((state) => state.crashReportingAvailable);
  const moveMachine = onOpenMoveMachine && (
    <SettingsSection icon={MonitorSmartphone} title={t('settings.moveMachine')} hint={t('settings.moveMachineHint')}>
      <Button variant="outline" size="sm" className="self-start" onClick={onOpenMoveMachine}>
        {t('settings.moveMachineStart')}
      </Button>
    </SettingsSection>
  );
  const sections = [
    dataSecurity,
    moveMachine,
    mappingExport,
    processingLog,
    crashReportingAvailable ? crashReports : undefined,
    isDesktop() ? integrations : undefined,
  ].filter((section): section is NonNullable<ReactNode> => section !== undefined && section !== null && section !== false);
  return (
    <>
      {sections.map((section, index) => (
        <Fragment key={index}>
          {index > 0 && <hr />}
          {section}
        </Fragment>
      ))}
    </>
  );
}
