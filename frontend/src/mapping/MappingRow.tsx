import { Check, Pencil, RotateCcw, X } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { MappingEntry } from '../api/records';
import { piiColorClasses } from '../detection/piiTypes';
import { cn } from '../lib/cn';
import { resetLabel, saveLabel, type Reanonymize } from './labelChange';
import { findOverride, useEntityLabelStore } from '../stores/entityLabelStore';

export const LABEL_MAX_LENGTH = 24;

export interface MappingRowProps {
  entry: MappingEntry;
  projectId: string;
  onReanonymize: Reanonymize;
  superseded: readonly string[];
}

/** One placeholder and the value behind it; its badge opens the rename form. */
export function MappingRow({ entry, projectId, onReanonymize, superseded }: MappingRowProps) {
  const { t } = useTranslation();
  const overrides = useEntityLabelStore((state) => state.overrides);
  const applying = useEntityLabelStore((state) => state.applying);
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState('');
  const [ownBusy, setOwnBusy] = useState(false);
  const override = findOverride(overrides, entry.pii_type, entry.original_text);
  const busy = ownBusy || applying;
  const colors = piiColorClasses(entry.pii_type);
  const context = { projectId, entry, onReanonymize, t };

  const openForm = () => {
    setText(override?.label ?? entry.label ?? '');
    setEditing(true);
  };

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || text.trim() === '') return;
    setOwnBusy(true);
    try {
      await saveLabel(context, text, () => setEditing(false));
    } finally {
      setOwnBusy(false);
    }
  };

  const onReset = async () => {
    if (busy || !override) return;
    setOwnBusy(true);
    try {
      await resetLabel(context);
    } finally {
      setOwnBusy(false);
    }
  };

  if (editing) {
    return (
      <form className="flex items-center gap-1 py-1" onSubmit={(event) => void onSubmit(event)}>
        <input
          autoFocus
          value={text}
          maxLength={LABEL_MAX_LENGTH}
          placeholder={t('anonymize.renamePlaceholder')}
          aria-label={t('anonymize.renameInputAria', { text: entry.original_text })}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              setEditing(false);
            }
          }}
          className="h-7 min-w-0 flex-1 rounded border bg-background px-2 font-mono text-xs uppercase"
        />
        <button
          type="submit"
          title={t('common.save')}
          aria-label={t('common.save')}
          disabled={busy || text.trim() === ''}
          className="rounded p-1 hover:bg-accent disabled:opacity-50"
        >
          <Check aria-hidden="true" className="size-3.5 text-green-600" />
        </button>
        <button
          type="button"
          title={t('common.cancel')}
          aria-label={t('common.cancel')}
          disabled={ownBusy}
          onClick={() => setEditing(false)}
          className="rounded p-1 hover:bg-accent disabled:opacity-50"
        >
          <X aria-hidden="true" className="size-3.5" />
        </button>
      </form>
    );
  }

  return (
    <div className="py-1">
      <div className="flex items-center gap-1.5 text-xs">
        <button
          type="button"
          title={t('anonymize.rename')}
          aria-label={t('anonymize.renameAria', { text: entry.original_text })}
          onClick={openForm}
          className={cn(
            'inline-flex shrink-0 items-center gap-1 rounded border px-1.5 py-0.5 font-mono font-semibold',
            colors.bg,
            colors.border,
            colors.text,
          )}
        >
          {entry.placeholder}
          <Pencil aria-hidden="true" className="size-2.5" />
        </button>
        <span aria-hidden="true" className="text-muted-foreground">
          ←
        </span>
        <span className="min-w-0 flex-1 truncate" title={entry.original_text}>
          {entry.original_text}
        </span>
        {entry.occurrences > 1 && <span className="shrink-0 text-muted-foreground">({entry.occurrences}x)</span>}
        {override && (
          <button
            type="button"
            title={t('anonymize.renameReset')}
            aria-label={t('anonymize.renameResetAria', { text: entry.original_text })}
            disabled={busy}
            onClick={() => void onReset()}
            className="shrink-0 rounded p-0.5 hover:bg-accent disabled:opacity-50"
          >
            <RotateCcw aria-hidden="true" className="size-3" />
          </button>
        )}
      </div>
      {superseded.length > 0 && (
        <p className="mt-0.5 truncate pl-1 text-[10px] text-muted-foreground" title={superseded.join(', ')}>
          {t('anonymize.supersededFrom', { placeholder: superseded.join(', ') })}
        </p>
      )}
    </div>
  );
}
