import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import type { ChainVerification, ProcessingLogEntry, ProcessingLogPage } from '../api/dataProtectionRecords';
import { Button } from '../components/ui/button';
import { Select, SelectItem } from '../components/ui/select';
import { Spinner } from '../components/ui/spinner';
import { exportLanguage } from '../lib/exportLanguage';
import { chooseSaveTarget, reportSaveFailure, writeSaveTarget } from '../platform/saveFiles';
import { useProjectStore } from '../stores/projectStore';
import { DataProtectionDialog } from './DataProtectionDialog';
import { ProcessingLogRow } from './ProcessingLogRow';
import {
  ALL_FILTER,
  chainBadge,
  filtersToQuery,
  INITIAL_LOG_FILTERS,
  logExportFileName,
  PROCESSING_LOG_OPERATIONS,
  PROCESSING_LOG_PAGE_SIZE,
  type LogFilterState,
} from './processingLogView';

interface ProcessingLogDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** The processing log with filters, paging by 50, the chain badge and the CSV/PDF export. */
export function ProcessingLogDialog({ open, onOpenChange }: ProcessingLogDialogProps) {
  const { t, i18n } = useTranslation();
  const projects = useProjectStore((state) => state.projects);
  const [filters, setFilters] = useState<LogFilterState>(INITIAL_LOG_FILTERS);
  const [entries, setEntries] = useState<ProcessingLogEntry[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [verification, setVerification] = useState<ChainVerification | null>(null);
  // Only the newest page request may change the list.
  const latestLoad = useRef(0);

  const loadPage = useCallback(
    async (offset: number) => {
      const ticket = ++latestLoad.current;
      setLoading(true);
      try {
        const page = (await api.processingLog.list(filtersToQuery(filters), PROCESSING_LOG_PAGE_SIZE, offset)) as unknown as ProcessingLogPage;
        if (ticket !== latestLoad.current) return;
        setEntries((held) => (offset === 0 ? page.entries : [...held, ...page.entries]));
        setTotal(page.total);
      } catch {
        if (ticket === latestLoad.current) toast.error(t('common.error'));
      } finally {
        if (ticket === latestLoad.current) setLoading(false);
      }
    },
    [filters, t],
  );

  useEffect(() => {
    if (open) void loadPage(0);
  }, [open, loadPage]);

  useEffect(() => {
    if (!open) return;
    let alive = true;
    api.processingLog
      .verify()
      .then((answer) => alive && setVerification(answer as unknown as ChainVerification))
      .catch(() => alive && setVerification(null));
    return () => {
      alive = false;
    };
  }, [open]);

  const exportLog = async (format: 'csv' | 'pdf') => {
    let target;
    try {
      target = await chooseSaveTarget(logExportFileName(format));
    } catch (error) {
      reportSaveFailure(error);
      return;
    }
    if (target === null) return;
    setExporting(true);
    try {
      const blob = await api.processingLog.export(format, exportLanguage(i18n.language), filtersToQuery(filters));
      const outcome = await writeSaveTarget(target, { kind: 'blob', blob });
      if (!outcome.saved) return;
      toast.success(t('processingLog.exported', { format: format.toUpperCase() }));
    } catch {
      toast.error(t('common.error'));
    } finally {
      setExporting(false);
    }
  };

  const badge = verification ? chainBadge(verification) : null;
  const setFilter = (change: Partial<LogFilterState>) => setFilters((held) => ({ ...held, ...change }));
  const remaining = total - entries.length;

  return (
    <DataProtectionDialog
      open={open}
      onOpenChange={onOpenChange}
      wide
      closeLabel={t('common.close')}
      title={
        <>
          {t('processingLog.title')}
          {badge && (
            <span className={`rounded px-2 py-0.5 text-xs font-medium ${badge.className}`} title={t(badge.hintKey, { seq: badge.seq })}>
              {t(badge.labelKey)}
            </span>
          )}
        </>
      }
      description={t('processingLog.dialogHint')}
      footer={
        <div className="flex w-full items-center gap-2">
          <span className="flex-1 text-xs text-muted-foreground">{t('processingLog.totalEntries', { count: total })}</span>
          <Button variant="outline" size="sm" disabled={exporting} onClick={() => void exportLog('csv')}>
            {t('processingLog.exportCsv')}
          </Button>
          <Button variant="outline" size="sm" disabled={exporting} onClick={() => void exportLog('pdf')}>
            {t('processingLog.exportPdf')}
          </Button>
        </div>
      }
    >
      <div className="flex flex-wrap items-end gap-2 text-sm">
        <Select
          aria-label={t('processingLog.allProjects')}
          className="h-8 px-2"
          value={filters.projectId}
          onValueChange={(value) => setFilter({ projectId: value })}
        >
          <SelectItem value={ALL_FILTER}>{t('processingLog.allProjects')}</SelectItem>
          {projects.map((project) => (
            <SelectItem key={project.id} value={project.id}>
              {project.name}
            </SelectItem>
          ))}
        </Select>
        <Select
          aria-label={t('processingLog.allOperations')}
          className="h-8 px-2"
          value={filters.operation}
          onValueChange={(value) => setFilter({ operation: value })}
        >
          <SelectItem value={ALL_FILTER}>{t('processingLog.allOperations')}</SelectItem>
          {PROCESSING_LOG_OPERATIONS.map((operation) => (
            <SelectItem key={operation} value={operation}>
              {t(`processingLog.op.${operation}`)}
            </SelectItem>
          ))}
        </Select>
        <label className="flex flex-col text-xs">
          {t('processingLog.filterFrom')}
          <input type="date" className="h-8 rounded-md border border-input bg-background px-2" value={filters.dateFrom} onChange={(event) => setFilter({ dateFrom: event.target.value })} />
        </label>
        <label className="flex flex-col text-xs">
          {t('processingLog.filterTo')}
          <input type="date" className="h-8 rounded-md border border-input bg-background px-2" value={filters.dateTo} onChange={(event) => setFilter({ dateTo: event.target.value })} />
        </label>
      </div>
      <div className="max-h-[50vh] overflow-y-auto rounded-md border">
        {entries.length === 0 && !loading ? (
          <p className="p-4 text-center text-sm text-muted-foreground">{t('processingLog.empty')}</p>
        ) : (
          <ul>
            {entries.map((entry) => (
              <ProcessingLogRow key={entry.seq} entry={entry} />
            ))}
          </ul>
        )}
        {remaining > 0 && (
          <div className="flex justify-center p-2">
            <Button variant="ghost" size="sm" disabled={loading} onClick={() => void loadPage(entries.length)}>
              {loading && <Spinner className="size-4" />}
              {t('processingLog.loadMore', { remaining })}
            </Button>
          </div>
        )}
      </div>
    </DataProtectionDialog>
  );
}
