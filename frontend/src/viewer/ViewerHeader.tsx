// The header over the document: its name and size, and the detect, copy and new buttons.
import { Copy, FilePlus, FileText, Loader2, Play, RotateCw, X } from 'lucide-react';
import { memo, type ButtonHTMLAttributes, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { Tooltip } from '../components/ui/tooltip';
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

// The header is a size container: on a narrow header (the document list and
// the finding list open beside a small window) the buttons show their icons
// only, so that the file name keeps a readable share of the row. A hidden
// label stays the button's accessible name, and its tooltip shows it.
const LABEL_ROOMY = 'sr-only @[40rem]/header:not-sr-only';
const LABEL_UNLESS_NARROW = 'sr-only @[26rem]/header:not-sr-only';

/**
 * The file name and what follows it on one line. The counts give way first;
 * the name keeps its width as long as it can, and shows whole in its tooltip.
 */
function DocumentTitle({ name, className, children }: { name: string; className: string; children: ReactNode }) {
  return (
    <div data-testid="document-title" className={`flex min-w-0 flex-1 items-baseline whitespace-nowrap ${className}`}>
      <span data-testid="document-name" className="min-w-0 truncate font-medium text-foreground" title={name}>
        {name}
      </span>
      <span className="min-w-0 shrink-[1000] truncate whitespace-pre">
        {' · '}
        {children}
      </span>
    </div>
  );
}

function HeaderButton({
  icon,
  label,
  labelClass,
  variant = 'outline',
  ...props
}: { icon: ReactNode; label: string; labelClass: string; variant?: 'outline' | 'default' } & Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'>) {
  return (
    <Tooltip content={label}>
      <Button variant={variant} size="sm" className="shrink-0" {...props}>
        {icon}
        <span className={labelClass}>{label}</span>
      </Button>
    </Tooltip>
  );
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
      <HeaderButton icon={<Copy className="size-3.5" aria-hidden="true" />} label={t('common.copyOriginal')} labelClass={LABEL_ROOMY} onClick={onCopy} />
      <HeaderButton icon={<FilePlus className="size-3.5" aria-hidden="true" />} label={t('common.new')} labelClass={LABEL_ROOMY} onClick={onNew} />
    </>
  );

  if (!reviewStarted) {
    return (
      <div className="@container/header border-b">
        <div className="flex items-center gap-3 px-6 py-3">
          <FileText className="size-5 shrink-0 text-muted-foreground" aria-hidden="true" />
          <DocumentTitle name={name} className="text-sm">
            {count} {t('common.characters')}
            {pageCount !== null && pageCount > 0 && ` · ${t('common.pages', { count: pageCount })}`}
          </DocumentTitle>
          <HeaderButton
            variant="default"
            data-tour="detect-button"
            disabled={!hasDocumentId || isDetecting}
            onClick={onDetect}
            icon={isDetecting ? <Loader2 className="size-3.5 animate-spin" aria-hidden="true" /> : <Play className="size-3.5" aria-hidden="true" />}
            label={t('detection.detectPii')}
            labelClass={LABEL_UNLESS_NARROW}
          />
          {copyAndNew}
        </div>
      </div>
    );
  }

  return (
    <div className="@container/header border-b">
      <div className="flex items-center gap-2 px-6 py-2">
        <DocumentTitle name={name} className="text-xs text-muted-foreground">
          {count} {t('common.chars')}
        </DocumentTitle>
        {isDetecting ? (
          <HeaderButton
            onClick={onCancel}
            icon={
              <>
                <Loader2 className="size-3.5 animate-spin" aria-hidden="true" />
                <X className="size-3.5" aria-hidden="true" />
              </>
            }
            label={t('detection.cancel')}
            labelClass={LABEL_ROOMY}
          />
        ) : (
          <HeaderButton
            disabled={!hasDocumentId}
            onClick={onDetect}
            icon={<RotateCw className="size-3.5" aria-hidden="true" />}
            label={t('detection.reDetect')}
            labelClass={LABEL_ROOMY}
          />
        )}
        {copyAndNew}
      </div>
    </div>
  );
}

/** Renders only when its own props change: a run's progress leaves it alone. */
export const ViewerHeader = memo(ViewerHeaderView);
