import { ArrowLeft, Check, Download, FolderOpen, Upload } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { DATA_FOLDER_HINT, openDataDirectory } from '../platform/desktopServices';
import { backupEncryptionKey, restoreEncryptionKey, restoreFailureKey } from './keyRoutines';
import { StepDots } from './StepDots';
import { MESSAGE_TEXT } from '../lib/messageColours';

export interface MachineStepsProps {
  step: number;
  setStep: (step: number) => void;
  onBackToChooser: () => void;
  onDone: () => void;
  /** Told when a key was restored. */
  onRestored?: () => void;
}

const PAGE_COUNT = 2;

interface PageFrameProps extends MachineStepsProps {
  title: string;
  intro: string;
  busy: boolean;
  actionDone: boolean;
  children: ReactNode;
}

/** Header, content, dots and Back / Next / Done of a wizard page. */
function PageFrame({ step, setStep, onBackToChooser, onDone, title, intro, busy, actionDone, children }: PageFrameProps) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-1.5">
        <h2 className="text-lg font-semibold">{title}</h2>
        <p className="text-sm text-muted-foreground">{intro}</p>
      </div>
      {children}
      <StepDots count={PAGE_COUNT} current={step} />
      <div className="flex justify-between gap-2">
        <Button variant="ghost" disabled={busy} onClick={() => (step === 0 ? onBackToChooser() : setStep(step - 1))}>
          <ArrowLeft aria-hidden="true" className="size-4" />
          {t('common.back')}
        </Button>
        {step === 0 ? (
          <Button disabled={busy || !actionDone} onClick={() => setStep(1)}>
            {t('common.next')}
          </Button>
        ) : (
          <Button onClick={onDone}>{t('common.done')}</Button>
        )}
      </div>
    </div>
  );
}

/** The old machine: save the key file, then carry the data folder along. */
export function LeaveMachineSteps(props: MachineStepsProps) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [saved, setSaved] = useState(false);

  const backup = async () => {
    setBusy(true);
    try {
      if (await backupEncryptionKey()) setSaved(true);
    } finally {
      setBusy(false);
    }
  };
  const openFolder = async () => {
    if (!(await openDataDirectory())) toast.info(t('moveMachine.dataPathHint', { path: DATA_FOLDER_HINT }));
  };

  return (
    <PageFrame
      {...props}
      title={t('moveMachine.oldTitle')}
      intro={t(props.step === 0 ? 'moveMachine.backupStepIntro' : 'moveMachine.oldDoneIntro')}
      busy={busy}
      actionDone={saved}
    >
      {props.step === 0 ? (
        <div className="flex flex-col gap-3">
          <p className="text-sm text-muted-foreground">{t('moveMachine.backupStepHint')}</p>
          <Button className="w-full" disabled={busy} onClick={() => void backup()}>
            {busy ? <Spinner className="size-4" /> : saved ? <Check aria-hidden="true" className="size-4" /> : <Download aria-hidden="true" className="size-4" />}
            {t(saved ? 'moveMachine.backupDone' : 'settings.backupKey')}
          </Button>
        </div>
      ) : (
        <div className="flex flex-col gap-3">
          <ol className="list-decimal pl-5 text-sm">
            <li>{t('moveMachine.oldDoneInstall')}</li>
            <li>{t('moveMachine.oldDoneData', { path: DATA_FOLDER_HINT })}</li>
            <li>{t('moveMachine.oldDoneContinue')}</li>
          </ol>
          <Button variant="outline" size="sm" className="self-start" onClick={() => void openFolder()}>
            <FolderOpen aria-hidden="true" className="size-4" />
            {t('moveMachine.openDataFolder')}
          </Button>
        </div>
      )}
    </PageFrame>
  );
}

/** The new machine: restore the key from the pasted file content. */
export function ArriveMachineSteps(props: MachineStepsProps) {
  const { t } = useTranslation();
  const [pasted, setPasted] = useState('');
  const [busy, setBusy] = useState(false);
  const [restored, setRestored] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const restore = async () => {
    setBusy(true);
    setError(null);
    try {
      await restoreEncryptionKey(pasted);
      setRestored(true);
      props.onRestored?.();
    } catch (failure) {
      setError(t(restoreFailureKey(failure, 'wizard')));
    } finally {
      setBusy(false);
    }
  };

  return (
    <PageFrame
      {...props}
      title={t('moveMachine.newTitle')}
      intro={t(props.step === 0 ? 'moveMachine.restoreStepIntro' : 'moveMachine.newDoneIntro')}
      busy={busy}
      actionDone={restored}
    >
      {props.step === 0 ? (
        <div className="flex flex-col gap-2">
          <div className="flex gap-2">
            <input
              type="password"
              autoComplete="off"
              aria-label={t('settings.restoreKey')}
              className="h-8 flex-1 rounded-md border border-input bg-background px-2 text-sm"
              placeholder={t('settings.restoreKeyPlaceholder')}
              value={pasted}
              disabled={busy || restored}
              onChange={(event) => {
                setPasted(event.target.value);
                setError(null);
              }}
            />
            <Button variant="outline" size="sm" disabled={busy || restored || pasted.trim() === ''} onClick={() => void restore()}>
              {busy ? <Spinner className="size-4" /> : restored ? <Check aria-hidden="true" className="size-4" /> : <Upload aria-hidden="true" className="size-4" />}
              {t(restored ? 'moveMachine.restored' : 'settings.restore')}
            </Button>
          </div>
          {error && <p className={`text-sm ${MESSAGE_TEXT.error}`}>{error}</p>}
          <p className="text-xs text-muted-foreground">{t('moveMachine.restoreStepHint')}</p>
          <p className="text-xs text-muted-foreground">{t('moveMachine.timeMachineNote')}</p>
        </div>
      ) : (
        <p className="text-sm text-muted-foreground">{t('moveMachine.newDoneData', { path: DATA_FOLDER_HINT })}</p>
      )}
    </PageFrame>
  );
}
