import { Eraser, FileText, Trash2 } from 'lucide-react';
import type { KeyboardEvent, MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { DocumentSummary } from '../api/records';
import { Button } from '../components/ui/button';
import { Tooltip } from '../components/ui/tooltip';
import { cn } from '../lib/cn';
import { documentIconKind, statusDotClass } from './documentRows';
import { formatRelativeTime } from '../lib/formatRelativeTime';

const ICON_COLOUR = { pdf: 'text-red-500', word: 'text-blue-500', text: 'text-muted-foreground' } as const;

interface DocumentListItemProps {
  document: DocumentSummary;
  shownName: string;
  isOpen: boolean;
  onOpen: () => void;
  onPurge: () => void;
  onDelete: () => void;
}

/** One listed document: open it with a click or Enter, purge or delete it with its buttons. */
export function DocumentListItem({ document, shownName, isOpen, onOpen, onPurge, onDelete }: DocumentListItemProps) {
  const { t, i18n } = useTranslation();
  const purged = document.status === 'purged';
  const open = () => {
    if (!purged) onOpen();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && event.target === event.currentTarget) open();
  };
  const only = (action: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    action();
  };

  return (
    <div
      role="button"
      tabIndex={0}
      data-document-id={document.id}
      data-focus-inset=""
      aria-disabled={purged || undefined}
      aria-current={isOpen || undefined}
      onClick={open}
      onKeyDown={onKeyDown}
      className={cn(
        'group flex items-center gap-2 rounded-md px-2 py-1.5 text-sm',
        isOpen ? 'bg-accent text-accent-foreground' : 'hover:bg-accent/60',
        purged ? 'opacity-60' : 'cursor-pointer',
      )}
    >
      <FileText aria-hidden="true" className={cn('size-4 flex-none', ICON_COLOUR[documentIconKind(document.mime_type)])} />
      <div className="flex min-w-0 flex-1 flex-col">
        <span className="truncate" title={shownName}>
          {shownName}
        </span>
        <span className="flex items-center gap-1.5 text-xs text-muted-foreground">
          <span aria-hidden="true" className={cn('size-1.5 flex-none rounded-full', statusDotClass(document.status))} />
          {purged ? t('documents.statusPurged') : formatRelativeTime(document.created_at, i18n.resolvedLanguage)}
        </span>
      </div>
      {!purged && (
        <Tooltip content={t('documents.purgeButton')}>
          <Button variant="ghost" size="icon" className="size-6" aria-label={t('documents.purgeButton')} onClick={only(onPurge)}>
            <Eraser aria-hidden="true" className="size-3.5" />
          </Button>
        </Tooltip>
      )}
      <Tooltip content={t('common.delete')}>
        <Button variant="ghost" size="icon" className="size-6" aria-label={t('common.delete')} onClick={only(onDelete)}>
          <Trash2 aria-hidden="true" className="size-3.5" />
        </Button>
      </Tooltip>
    </div>
  );
}
