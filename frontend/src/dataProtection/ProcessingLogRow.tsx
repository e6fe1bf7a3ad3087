import { useTranslation } from 'react-i18next';
import type { ProcessingLogEntry } from '../api/dataProtectionRecords';
import { formatRelativeTime } from '../lib/formatRelativeTime';
import { entrySummary, operationDotClass } from './processingLogView';

/** One log entry: a dot in the operation's colour, its label, the time, and the summary line. */
export function ProcessingLogRow({ entry }: { entry: ProcessingLogEntry }) {
  const { t, i18n } = useTranslation();
  const labelKey = `processingLog.op.${entry.operation}`;
  const label = i18n.exists(labelKey) ? t(labelKey) : entry.operation;
  return (
    <li className="flex flex-col gap-0.5 border-b px-3 py-2 text-sm last:border-b-0">
      <div className="flex items-center gap-2">
        <span aria-hidden="true" className={`size-2 flex-none rounded-full ${operationDotClass(entry.operation)}`} />
        <span className="flex-1 font-medium">{label}</span>
        <time className="text-xs text-muted-foreground" dateTime={entry.created_at} title={new Date(entry.created_at).toLocaleString(i18n.resolvedLanguage)}>
          {formatRelativeTime(entry.created_at, i18n.resolvedLanguage)}
        </time>
      </div>
      <p className="truncate pl-4 text-xs text-muted-foreground">{entrySummary(entry)}</p>
    </li>
  );
}
