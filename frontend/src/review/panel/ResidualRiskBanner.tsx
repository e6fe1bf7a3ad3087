import { Info, X } from 'lucide-react';
import { useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { useDetectionStore } from '../../stores/detectionStore';
import { useDocumentStore } from '../../stores/documentStore';
import { isFlagged, residualRiskSignature, useResidualRiskStore } from './useResidualRiskStore';
import { isTourDemoDocument } from '../../tour/demoDocument';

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
      className="mx-3 mt-2 flex gap-2 rounded-md border border-blue-200 bg-blue-50 p-3 text-sm text-blue-900 dark:border-blue-800 dark:bg-blue-950/40 dark:text-blue-100"
    >
      <Info aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
      <div className="flex-1">
        <p className="font-semibold">{t('review.residualRisk.title')}</p>
        <p className="mt-1">{t('review.residualRisk.body')}</p>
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
