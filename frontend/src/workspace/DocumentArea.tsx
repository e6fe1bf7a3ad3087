import { Suspense } from 'react';
import { useTranslation } from 'react-i18next';
import { Spinner } from '../components/ui/spinner';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { JourneyBar } from './JourneyBar';
import { KeyRecoveryNotice } from './KeyRecoveryNotice';
import { DocumentViewer } from './lazyParts';
import { UploadPage } from './UploadPage';

/** The open document with its progress line, the extraction spinner, the key notice or the add-document page. */
export function DocumentArea({ hasCopied }: { hasCopied: boolean }) {
  const { t } = useTranslation();
  const status = useDocumentStore((state) => state.status);
  const keyRecoveryNeeded = useProjectStore((state) => state.keyRecoveryNeeded);

  if (status === 'loaded') {
    return (
      <div className="flex min-h-0 flex-1 flex-col">
        <JourneyBar hasCopied={hasCopied} />
        <Suspense fallback={<div className="h-full flex-1" />}>
          <DocumentViewer />
        </Suspense>
      </div>
    );
  }
  if (status === 'loading') {
    return (
      <div className="flex flex-1 flex-col items-center justify-center gap-3 p-6 text-center" role="status">
        <Spinner className="size-8" />
        <p className="text-sm font-medium">{t('upload.extracting')}</p>
        <p className="text-xs text-muted-foreground">{t('upload.scannedHint')}</p>
      </div>
    );
  }
  if (keyRecoveryNeeded) {
    return (
      <div className="flex flex-1 overflow-auto p-6">
        <KeyRecoveryNotice />
      </div>
    );
  }
  return (
    <div className="flex-1 overflow-auto" data-tour="paste-area">
      <UploadPage />
    </div>
  );
}
