// The answer to restore: pasted into a field, or opened or dropped as a file.
import { ClipboardPaste, FileUp, Info, Undo2 } from 'lucide-react';
import type { ComponentType, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { cn } from '../lib/cn';
import type { RestoreSession } from './useRestoreSession';

/** The intake's drop area and file button, with the intake's own checks of a file. */
export interface FileIntake {
  DropArea: ComponentType<{ children: ReactNode; onFile: (file: File) => void; onText: (text: string) => void }>;
  FileButton: ComponentType<{ onFile: (file: File) => void; label: string }>;
}

interface InputViewProps extends FileIntake {
  session: RestoreSession;
  /** The entries the restore uses; null until the backend said. */
  mappingEntries: number | null;
}

export function DeanonymizeInputView({ session, mappingEntries, DropArea, FileButton }: InputViewProps) {
  const { t } = useTranslation();
  const { mode, setMode, pasteText, setPasteText, processing } = session;
  const choice = (value: typeof mode, label: string, icon: ReactNode) => (
    <button
      type="button"
      role="radio"
      aria-checked={mode === value}
      onClick={() => setMode(value)}
      className={cn(
        'flex items-center gap-2 rounded px-3 py-1.5 text-sm',
        mode === value ? 'bg-background font-medium shadow-sm' : 'text-muted-foreground hover:text-foreground',
      )}
    >
      {icon}
      {label}
    </button>
  );

  return (
    <div className="mx-auto flex w-full max-w-4xl flex-col gap-4 p-6">
      {mappingEntries !== null && (
        <div
          data-testid="restore-entry-count"
          className="flex items-start gap-2 rounded-md border border-blue-300 bg-blue-50 p-3 text-sm text-blue-900 dark:border-blue-800 dark:bg-blue-950 dark:text-blue-100"
        >
          <Info aria-hidden="true" className="mt-0.5 size-4 flex-none" />
          {t('deanonymize.activeMapping', { count: mappingEntries })}
        </div>
      )}
      <div data-tour="deanon-input" className="flex flex-col gap-3">
        <div role="radiogroup" className="inline-flex w-fit gap-1 rounded-md bg-muted p-1">
          {choice('paste', t('deanonymize.tabPaste'), <ClipboardPaste aria-hidden="true" className="size-4" />)}
          {choice('file', t('deanonymize.tabUpload'), <FileUp aria-hidden="true" className="size-4" />)}
        </div>
        {mode === 'paste' ? (
          <>
            <textarea
              value={pasteText}
              onChange={(event) => setPasteText(event.target.value)}
              placeholder={t('deanonymize.pasteHint')}
              className="min-h-[300px] w-full rounded-md border bg-background p-3 font-mono text-sm"
            />
            <div className="flex justify-end">
              <Button disabled={pasteText.trim() === '' || processing} onClick={() => void session.restoreText()}>
                {processing ? <Spinner className="size-4 text-current" /> : <Undo2 aria-hidden="true" className="size-4" />}
                {processing ? t('deanonymize.restoring') : t('deanonymize.title')}
              </Button>
            </div>
          </>
        ) : (
          <>
            <p className="text-sm text-muted-foreground">{t('deanonymize.uploadHint')}</p>
            <DropArea onFile={(file) => void session.restoreFile(file)} onText={session.takeDroppedText}>
              <div className="flex min-h-[300px] flex-col items-center justify-center gap-3 text-sm text-muted-foreground">
                {processing ? (
                  <>
                    <Spinner className="size-6" />
                    {t('deanonymize.processingFile')}
                  </>
                ) : (
                  <>
                    <FileUp aria-hidden="true" className="size-8" />
                    <span>{t('deanonymize.dropHint')}</span>
                    <span>{t('common.or')}</span>
                    <FileButton onFile={(file) => void session.restoreFile(file)} label={t('deanonymize.tabUpload')} />
                    <span className="text-xs">{t('deanonymize.acceptedFormats')}</span>
                  </>
                )}
              </div>
            </DropArea>
          </>
        )}
      </div>
    </div>
  );
}
