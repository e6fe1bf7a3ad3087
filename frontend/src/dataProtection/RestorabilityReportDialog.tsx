import { useTranslation } from 'react-i18next';
import type { RestorabilityReport } from '../api/dataProtectionRecords';
import { Button } from '../components/ui/button';
import { DataProtectionDialog } from './DataProtectionDialog';
import { reportBoxes } from './restorabilityReport';

interface RestorabilityReportDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  report: RestorabilityReport | null;
}

/** The restorability report: destroyed projects, unreadable mappings, then the documents that need attention. */
export function RestorabilityReportDialog({ open, onOpenChange, report }: RestorabilityReportDialogProps) {
  const { t, i18n } = useTranslation();
  if (!report) return null;
  return (
    <DataProtectionDialog
      open={open}
      onOpenChange={onOpenChange}
      title={t('restorability.resultsTitle')}
      description={t('restorability.resultsSummary', { ok: report.ok, checked: report.checked })}
      footer={
        <Button variant="ghost" onClick={() => onOpenChange(false)}>
          {t('common.close')}
        </Button>
      }
    >
      <div className="flex max-h-[18rem] flex-col gap-2 overflow-y-auto">
        {reportBoxes(report).map((box) => {
          if (box.kind === 'destroyed') {
            return (
              <div key={box.key} className="rounded-md border bg-muted p-3 text-sm text-muted-foreground">
                <p className="font-medium text-foreground">{box.title}</p>
                <p>{t('restorability.destroyedInfo', { date: new Date(box.destroyedAt).toLocaleDateString(i18n.resolvedLanguage) })}</p>
              </div>
            );
          }
          if (box.kind === 'mapping') {
            return (
              <div key={box.key} className="rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-100">
                <p className="font-medium">{box.title}</p>
                <p>{t('restorability.mappingUnreadable', { count: box.affected })}</p>
              </div>
            );
          }
          return (
            <div key={box.key} className="rounded-md border p-3 text-sm">
              <p className="font-medium">{box.title ?? t('restorability.untitledDocument')}</p>
              {box.project && <p className="text-xs text-muted-foreground">{box.project}</p>}
              {box.statusKey && <p>{t(box.statusKey)}</p>}
            </div>
          );
        })}
      </div>
    </DataProtectionDialog>
  );
}
