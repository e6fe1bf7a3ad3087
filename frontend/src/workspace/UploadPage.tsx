import { AlertCircle, Upload } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { BatchButton } from '../batch/BatchButton';
import { Button } from '../components/ui/button';
import { closeDocument, loadSample } from '../stores/documentSession';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { batchDetectionRunner } from './batchDetectionRunner';
import { DropZone } from './DropZone';
import { PasteInput } from './PasteInput';
import { UploadButton } from './UploadButton';

/** The add-document page: paste box, file picker, sample and the last failure. */
export function UploadPage() {
  const { t, i18n } = useTranslation();
  const error = useDocumentStore((state) => state.error);
  const projectIsEmpty = useProjectStore((state) => state.projectDocuments.length === 0);
  const sampleLanguage = (i18n.resolvedLanguage ?? '').startsWith('de') ? 'de' : 'en';

  return (
    <div className="mx-auto flex w-full max-w-3xl flex-col gap-6 p-6 short:gap-3 short:py-3">
      <div className="flex flex-col gap-1">
        <h2 className="text-2xl font-semibold tracking-tight">{t('upload.title')}</h2>
        <p className="text-sm text-muted-foreground">{t('upload.description')}</p>
      </div>
      <DropZone>
        <div className="flex flex-col gap-4 short:gap-2">
          <PasteInput />
          <div className="flex items-center gap-3 text-xs text-muted-foreground">
            <span className="h-px flex-1 bg-border" />
            {t('common.or')}
            <span className="h-px flex-1 bg-border" />
          </div>
          <div className="flex flex-wrap items-center gap-3">
            <UploadButton />
            <BatchButton runner={batchDetectionRunner} />
            <span className="flex items-center gap-1 text-xs text-muted-foreground">
              <Upload aria-hidden="true" className="size-3" />
              {t('upload.acceptedFormats')}
            </span>
          </div>
          {projectIsEmpty && (
            <div className="flex flex-col items-start gap-0.5">
              <Button variant="ghost" size="sm" onClick={() => void loadSample(sampleLanguage)}>
                {t('upload.trySample')}
              </Button>
              <span className="px-3 text-xs text-muted-foreground">{t('upload.trySampleHint')}</span>
            </div>
          )}
        </div>
      </DropZone>
      {error && (
        <div role="alert" className="flex items-start gap-3 rounded-md border border-red-300 bg-red-50 p-3 text-sm text-red-800 dark:border-red-800 dark:bg-red-950 dark:text-red-200">
          <AlertCircle aria-hidden="true" className="mt-0.5 size-4 flex-none" />
          <p className="flex-1">{error}</p>
          <Button variant="ghost" size="sm" onClick={closeDocument}>
            {t('upload.dismiss')}
          </Button>
        </div>
      )}
    </div>
  );
}
