import { LifeBuoy } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { openExternalUrl } from '../platform/desktopServices';
import { PRIVACY_POLICY_URL } from '../product';
import { useSettingsStore } from '../stores/settingsStore';
import { DataProtectionDialog } from './DataProtectionDialog';

type Samples = { backend: unknown; host: unknown; frontend: unknown };

/** The section's icon, for the settings frame. */
export const CRASH_REPORTS_ICON = LifeBuoy;

/** Consent to crash reports, the number of reports waiting, and the sample reports. Renders nothing when crash reporting is not offered. */
export function CrashReportsSection() {
  const { t } = useTranslation();
  const available = useSettingsStore((state) => state.crashReportingAvailable);
  const enabled = useSettingsStore((state) => state.crashReportingEnabled);
  const updateSetting = useSettingsStore((state) => state.updateSetting);
  const [queued, setQueued] = useState(0);
  const [sampleOpen, setSampleOpen] = useState(false);
  const [samples, setSamples] = useState<Samples | null>(null);
  const [loadingSamples, setLoadingSamples] = useState(false);

  useEffect(() => {
    if (!available || !enabled) {
      setQueued(0);
      return;
    }
    let current = true;
    api.crashReports
      .status()
      .then((status) => current && setQueued(status.queued_count))
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [available, enabled]);

  if (!available) return null;

  const toggle = async (next: boolean) => {
    const saved = await updateSetting('crash_reporting_enabled', next ? 'true' : 'false');
    if (saved) toast.success(t('toast.settingsSaved'));
    else toast.error(t('toast.settingsSaveFailed'));
  };

  const openSamples = async () => {
    setSampleOpen(true);
    if (samples) return;
    setLoadingSamples(true);
    try {
      setSamples((await api.crashReports.samples()).samples);
    } catch {
      toast.error(t('settings.crashReports.loadFailed'));
      setSampleOpen(false);
    } finally {
      setLoadingSamples(false);
    }
  };

  const sampleBlocks: [string, unknown][] = samples
    ? [
        ['settings.crashReports.sampleBackend', samples.backend],
        ['settings.crashReports.sampleHost', samples.host],
        ['settings.crashReports.sampleFrontend', samples.frontend],
      ]
    : [];

  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center justify-between gap-4">
        <label htmlFor="crash-reporting-toggle" className="text-sm font-medium">
          {t('settings.crashReports.toggle')}
        </label>
        <button
          id="crash-reporting-toggle"
          type="button"
          role="switch"
          aria-checked={enabled}
          onClick={() => void toggle(!enabled)}
          className={`relative h-5 w-9 rounded-full transition-colors ${enabled ? 'bg-primary' : 'bg-input'}`}
        >
          <span className={`absolute top-0.5 left-0.5 size-4 rounded-full bg-background transition-transform ${enabled ? 'translate-x-4' : ''}`} />
        </button>
      </div>
      <p className="text-xs text-muted-foreground">{t('settings.crashReports.description')}</p>
      <p className="text-xs text-muted-foreground">{t('settings.crashReports.disabledNote')}</p>
      {enabled && queued > 0 && <p className="text-xs">{t('settings.crashReports.queued', { count: queued })}</p>}
      <div className="flex gap-3 text-xs">
        <button type="button" className="underline" onClick={() => void openSamples()}>
          {t('settings.crashReports.viewSample')}
        </button>
        <button type="button" className="underline" onClick={() => void openExternalUrl(PRIVACY_POLICY_URL)}>
          {t('settings.crashReports.privacyLink')}
        </button>
      </div>
      <DataProtectionDialog
        open={sampleOpen}
        onOpenChange={setSampleOpen}
        wide
        title={t('settings.crashReports.sampleTitle')}
        description={t('settings.crashReports.sampleDescription')}
        footer={
          <Button variant="ghost" onClick={() => setSampleOpen(false)}>
            {t('common.close')}
          </Button>
        }
      >
        {loadingSamples ? (
          <Spinner className="mx-auto size-5" />
        ) : (
          <div className="flex max-h-[50vh] flex-col gap-3 overflow-y-auto">
            {sampleBlocks.map(([labelKey, sample]) => (
              <section key={labelKey} className="flex flex-col gap-1">
                <h3 className="text-sm font-medium">{t(labelKey)}</h3>
                <pre className="overflow-x-auto rounded-md bg-muted p-2 text-xs">{JSON.stringify(sample, null, 2)}</pre>
              </section>
            ))}
          </div>
        )}
      </DataProtectionDialog>
    </div>
  );
}
