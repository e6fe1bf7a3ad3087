import { ShieldCheck } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { ApiError } from '../api/apiError';
import type { RestorabilityReport } from '../api/dataProtectionRecords';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { useDataSecurityStore, whileBusy } from '../stores/dataSecurityStore';
import { RestorabilityReportDialog } from './RestorabilityReportDialog';
import { restorabilityOutcome } from './restorabilityReport';

/** The "Verify restorability" button with its report dialog. */
export function RestorabilitySection() {
  const { t } = useTranslation();
  const busy = useDataSecurityStore((state) => state.busy);
  const [report, setReport] = useState<RestorabilityReport | null>(null);
  const [open, setOpen] = useState(false);

  const run = () =>
    whileBusy(async () => {
      try {
        const answer = (await api.anonymization.restorabilityCheck()) as unknown as RestorabilityReport;
        const outcome = restorabilityOutcome(answer);
        if (outcome.kind === 'noDocuments') toast.info(t('restorability.noDocuments'));
        else if (outcome.kind === 'allOk') toast.success(t('restorability.allOk', { count: outcome.count }));
        else {
          setReport(outcome.report);
          setOpen(true);
        }
      } catch (error) {
        if (error instanceof ApiError && error.code === 'KEY_RECOVERY_REQUIRED') toast.error(t('settings.recoveryBanner'));
        else toast.error(t('common.error'));
      }
    });

  return (
    <div className="flex flex-col gap-1">
      <Button variant="outline" size="sm" className="self-start" disabled={busy} onClick={() => void run()}>
        {busy ? <Spinner className="size-4" /> : <ShieldCheck aria-hidden="true" className="size-4" />}
        {t('restorability.run')}
      </Button>
      <p className="text-xs text-muted-foreground">{t('restorability.hint')}</p>
      <RestorabilityReportDialog open={open} onOpenChange={setOpen} report={report} />
    </div>
  );
}
