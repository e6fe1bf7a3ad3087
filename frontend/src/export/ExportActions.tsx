import { Bot, Copy, Download, Loader2 } from 'lucide-react';
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { isOcrExtraction } from '../lib/ocr';
import { Button } from '../components/ui/button';
import { useDocumentStore } from '../stores/documentStore';
import { copyForLlm, copyPlain } from './copyResult';
import { checkExportQuality, exportFormat, needsConfirmation, type UnverifiedExport } from './exportDocument';
import { DOCX_MIME, exportFormatsFor, OUTLOOK_MSG_MIME, type ExportFormat } from './exportFormats';
import { UnverifiedExportDialog } from './UnverifiedExportDialog';

export interface ExportActionsProps {
  anonymizedText: string;
  documentId: string;
  filename: string | null;
  mimeType: string;
}

/** Copy, copy for a language model, and save as a file in the formats the document allows. */
export function ExportActions({ anonymizedText, documentId, filename, mimeType }: ExportActionsProps) {
  const { t } = useTranslation();
  const extractionMethod = useDocumentStore((state) => state.extractionMethod);
  const [running, setRunning] = useState(false);
  const [pending, setPending] = useState<UnverifiedExport | null>(null);
  const ocr = isOcrExtraction(extractionMethod);

  const runExport = useCallback(
    (format: ExportFormat, confirmUnverified: boolean) =>
      exportFormat({ documentId, filename, mimeType, format, confirmUnverified, setRunning, t }),
    [documentId, filename, mimeType, t],
  );

  const onFormat = async (format: ExportFormat) => {
    if (running) return;
    const quality = await checkExportQuality(documentId, format, t);
    if (quality === null) return;
    if (needsConfirmation(quality)) {
      setPending({ ...quality, format });
      return;
    }
    await runExport(format, false);
  };

  const closeDialog = useCallback(() => setPending(null), []);
  const exportAnyway = () => {
    if (!pending) return;
    const { format } = pending;
    setPending(null);
    void runExport(format, true);
  };

  return (
    <div data-tour="export-actions" className="flex flex-wrap items-center gap-2">
      <Button variant="outline" size="sm" onClick={() => void copyPlain(anonymizedText, t)}>
        <Copy aria-hidden="true" className="size-4" />
        {t('anonymize.copy')}
      </Button>
      <Button size="sm" onClick={() => void copyForLlm(anonymizedText, t)}>
        <Bot aria-hidden="true" className="size-4" />
        {t('anonymize.copyForLlm')}
      </Button>
      {exportFormatsFor(mimeType).map((format) => {
        const ocrBlocked = format === 'docx' && mimeType === DOCX_MIME && ocr;
        const title = ocrBlocked
          ? t('anonymize.ocrExportUnavailable')
          : format === 'eml' && mimeType === OUTLOOK_MSG_MIME
            ? t('anonymize.msgExportsAsEmlHint')
            : undefined;
        const showSpinner = running && format !== 'txt';
        return (
          <span key={format} title={title}>
            <Button variant="outline" size="sm" disabled={running || ocrBlocked} onClick={() => void onFormat(format)}>
              {showSpinner ? (
                <Loader2 aria-hidden="true" className="size-4 animate-spin" />
              ) : (
                <Download aria-hidden="true" className="size-4" />
              )}
              .{format}
            </Button>
          </span>
        );
      })}
      {pending && <UnverifiedExportDialog pending={pending} onCancel={closeDialog} onExportAnyway={exportAnyway} />}
    </div>
  );
}
