// The header over the document: its name and size, and the detect, copy and new buttons.
import { Copy, FilePlus, FileText, Loader2, Play, RotateCw, X } from 'lucide-react';
import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { PASTED_TEXT_FILENAME } from '../lib/pastedText';

export interface ViewerHeaderProps {
  reviewStarted: boolean;
  filename: string | null;
  charCount: number;
  pageCount: number | null;
  hasDocumentId: boolean;
  isDetecting: boolean;
  onDetect: () => void;
  onCancel: () => void;
  onCopy: () => void;
  onNew: () => void;
}

function ViewerHeaderView({
  reviewStarted,
  filename,
  charCount,
  pageCount,
  hasDocumentId,
  isDetecting,
  onDetect,
  onCancel,
  onCopy,
  onNew,
}: ViewerHeaderProps) {
  const { t, i18n } = useTranslation();
  const name = filename === PASTED_TEXT_FILENAME ? t('documents.pastedText') : filename || t('common.document');
  const count = charCount.toLocaleString(i18n.resolvedLanguage);
  const copyAndNew = (
    <>
      <Button variant="outline" size="sm" onClick={onCopy}>
        <Copy className="size-3.5" aria-hidden="true" />
        {t('common.copyOriginal')}
      </Button>
      <Button variant="outline" size="sm" onClick={onNew}>
        <FilePlus className="size-3.5" aria-hidden="true" />
        {t('common.new')}
      </Button>
    </>
  );

  if (!reviewStarted) {
    return (
      <div className="flex flex-wrap items-center gap-3 border-b px-6 py-3">
        <FileText className="size-5 shrink-0 text-muted-foreground" aria-hidden="true" />
        <div className="min-w-0 flex-1 truncate text-sm">
          <span className="font-medium">{name}</span>
          <span className="text-muted-foreground">
            {' · '}
            {count} {t('common.characters')}
            {pageCount !== null && pageCount > 0 && ` · ${t('common.pages', { count: pageCount })}`}
          </span>
        </div>
        <Button size="sm" data-tour="detect-button" disabled={!hasDocumentId || isDetecting} onClick={onDetect}>
          {isDetecting ? <Loader2 className="size-3.5 animate-spin" aria-hidden="true" /> : <Play className="size-3.5" aria-hidden="true" />}
          {t('detection.detectPii')}
        </Button>
        {copyAndNew}
      </div>
    );
  }

  return (
    <div className="flex flex-wrap items-center gap-2 border-b px-6 py-2">
      <div className="min-w-0 flex-1 truncate text-xs text-muted-foreground">
        <span className="font-medium text-foreground">{name}</span>
        {' · '}
        {count} {t('common.chars')}
      </div>
      {isDetecting ? (
        <Button variant="outline" size="sm" onClick={onCancel}>
          <Loader2 className="size-3.5 animate-spin" aria-hidden="true" />
          <X className="size-3.5" aria-hidden="true" />
          {t('detection.cancel')}
        </Button>
      ) : (
        <Button variant="outline" size="sm" disabled={!hasDocumentId} onClick={onDetect}>
          <RotateCw className="size-3.5" aria-hidden="true" />
          {t('detection.reDetect')}
        </Button>
      )}
      {copyAndNew}
    </div>
  );
}

/** Renders only when its own props change: a run's progress leaves it alone. */
export const ViewerHeader = memo(ViewerHeaderView);
