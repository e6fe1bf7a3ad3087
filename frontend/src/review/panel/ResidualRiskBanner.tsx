import { ChevronRight, Info, X } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useDetectionStore } from '../../stores/detectionStore';
import { useDocumentStore } from '../../stores/documentStore';
import { isFlagged, residualRiskSignature, useResidualRiskStore } from './useResidualRiskStore';
import { isTourDemoDocument } from '../../tour/demoDocument';
import { cn } from '../../lib/cn';
import { isShortWindow } from './shortWindow';

/** The backend's note that a birth date combined with places or organizations can still point to a person. */
export function ResidualRiskBanner() {
  const { t } = useTranslation();
  const documentId = useDocumentStore((state) => state.id);
  const detections = useDetectionStore((state) => state.detections);
  const advisory = useResidualRiskStore((state) => state.advisory);
  const advisoryDocumentId = useResidualRiskStore((state) => state.documentId);
  const dismissedSet = useResidualRiskStore((state) => state.dismissed);
  const load = useResidualRiskStore((state) => state.load);
  const dismiss = useResidualRiskStore((state) => state.dismiss);
  // The body folds under its title; in a short window it starts folded.
  const [open, setOpen] = useState(() => !isShortWindow());

  const signature = useMemo(() => residualRiskSignature(detections), [detections]);
  const dismissed = documentId !== null && dismissedSet.has(documentId);

  useEffect(() => {
    // The tour's sample letter lives only in the page; the backend has no advisory for it.
    if (documentId === null || dismissed || isTourDemoDocument(documentId)) return;
    void load(documentId);
  }, [documentId, signature, dismissed, load]);

  if (documentId === null || dismissed || advisoryDocumentId !== documentId || !isFlagged(advisory)) return null;
  return (
    <div
      role="note"
      className="mx-3 mt-2 flex gap-2 rounded-md border border-blue-200 bg-blue-50 px-3 py-2 text-sm text-blue-900 dark:border-blue-800 dark:bg-blue-950/40 dark:text-blue-100"
    >
      <Info aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
      <div className="min-w-0 flex-1">
        <button
          type="button"
          aria-expanded={open}
          className="flex w-full items-center gap-1 text-left font-semibold hover:underline"
          onClick={() => setOpen((value) => !value)}
        >
          {t('review.residualRisk.title')}
          <ChevronRight aria-hidden="true" className={cn('size-3.5 shrink-0 transition-transform', open && 'rotate-90')} />
        </button>
        {open && <p className="mt-1">{t('review.residualRisk.body')}</p>}
      </div>
      <button
        type="button"
        title={t('common.close')}
        aria-label={t('common.close')}
        className="h-fit rounded p-0.5 hover:bg-blue-100 dark:hover:bg-blue-900"
        onClick={() => dismiss(documentId)}
      >
        <X aria-hidden="true" className="size-4" />
      </button>
    </div>
  );
}
