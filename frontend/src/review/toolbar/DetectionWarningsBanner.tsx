import { TriangleAlert, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useDetectionStore, type DetectionWarning } from '../../stores/detectionStore';

/** The text of a warning: its reason's own text, else the backend's message, else the general notice. */
export function warningText(warning: DetectionWarning, t: (key: string, options?: { defaultValue: string }) => string): string {
  const fallback = warning.message !== '' ? warning.message : t('detection.reducedAccuracy');
  return t(`detection.warnings.${warning.reason}`, { defaultValue: fallback });
}

/** The warnings the last detection run left, until the user closes them. */
export function DetectionWarningsBanner() {
  const { t } = useTranslation();
  const warnings = useDetectionStore((state) => state.warnings);
  const dismissWarnings = useDetectionStore((state) => state.dismissWarnings);
  if (warnings.length === 0) return null;
  return (
    <div
      role="status"
      className="flex items-start gap-2 border-b border-amber-300 bg-amber-50 px-4 py-2 text-sm text-amber-900 dark:border-amber-700 dark:bg-amber-950/40 dark:text-amber-200"
    >
      <TriangleAlert aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
      <div className="flex-1 space-y-1">
        {warnings.map((warning) => (
          <p key={warning.reason}>{warningText(warning, t)}</p>
        ))}
      </div>
      <button
        type="button"
        title={t('common.close')}
        aria-label={t('common.close')}
        className="rounded p-0.5 hover:bg-amber-100 dark:hover:bg-amber-900/50"
        onClick={dismissWarnings}
      >
        <X aria-hidden="true" className="size-4" />
      </button>
    </div>
  );
}
