import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { pasteText } from '../stores/documentSession';
import { useDocumentStore } from '../stores/documentStore';
import { LARGE_TEXT_WARNING_CHARS } from './intakeRules';
import { MESSAGE_TEXT } from '../lib/messageColours';

/** The text box for pasted or typed text; loading sends the trimmed text. */
export function PasteInput() {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const loading = useDocumentStore((state) => state.status === 'loading');
  const trimmed = text.trim();

  return (
    <div className="flex flex-col gap-2">
      <textarea
        autoFocus
        value={text}
        onChange={(event) => setText(event.target.value)}
        placeholder={t('upload.pasteHint')}
        disabled={loading}
        className="min-h-[300px] w-full resize-y short:h-[clamp(6rem,calc(100vh-28rem),18.75rem)] short:min-h-24 rounded-md border bg-background p-3 font-mono text-sm"
      />
      {text.length > LARGE_TEXT_WARNING_CHARS && (
        <p className={`text-sm ${MESSAGE_TEXT.warning}`}>{t('upload.largeTextWarning')}</p>
      )}
      <div className="flex items-center justify-between gap-2">
        <span className="text-xs text-muted-foreground">{t('upload.charCount', { count: text.length })}</span>
        <Button disabled={trimmed === '' || loading} onClick={() => void pasteText(trimmed)}>
          {loading && <Spinner className="size-4 text-primary-foreground" />}
          {t('upload.loadText')}
        </Button>
      </div>
    </div>
  );
}
