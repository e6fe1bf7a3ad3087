import * as DialogPrimitive from '@radix-ui/react-dialog';
import { Monitor, MonitorSmartphone } from 'lucide-react';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { reloadAfterRestore } from './keyRoutines';
import { ArriveMachineSteps, LeaveMachineSteps } from './MachineSteps';
import { useOpenerFocus } from '../hooks/useOpenerFocus';
import { DIALOG_FRAME } from '../components/ui/dialogFrame';
import { cn } from '../lib/cn';

export type MachinePath = 'old' | 'new';

export interface MoveMachineWizardProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  initialPath?: MachinePath;
}

/** Which machine this is: the old one (back the key up) or the new one (restore it). */
export function MachineChooser({ onChoose }: { onChoose: (path: MachinePath) => void }) {
  const { t } = useTranslation();
  const options = [
    { path: 'old' as const, Icon: Monitor, label: 'moveMachine.oldOption', hint: 'moveMachine.oldOptionHint' },
    { path: 'new' as const, Icon: MonitorSmartphone, label: 'moveMachine.newOption', hint: 'moveMachine.newOptionHint' },
  ];
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-1.5">
        <h2 className="text-lg font-semibold">{t('moveMachine.title')}</h2>
        <p className="text-sm text-muted-foreground">{t('moveMachine.intro')}</p>
      </div>
      {options.map(({ path, Icon, label, hint }) => (
        <button key={path} type="button" className="flex w-full items-start gap-3 rounded-md border p-3 text-left hover:bg-accent" onClick={() => onChoose(path)}>
          <Icon aria-hidden="true" className="mt-0.5 size-5 flex-none" />
          <span className="flex flex-col">
            <span className="text-sm font-medium">{t(label)}</span>
            <span className="text-xs text-muted-foreground">{t(hint)}</span>
          </span>
        </button>
      ))}
    </div>
  );
}

/** The modal guide for moving to a new machine; every opening starts afresh at the initial path (or the chooser). */
export function MoveMachineWizard({ open, onOpenChange, initialPath }: MoveMachineWizardProps) {
  const { t } = useTranslation();
  const [path, setPath] = useState<MachinePath | null>(initialPath ?? null);
  const [step, setStep] = useState(0);
  // Each opening (and each path chosen) gets fresh page state through this key.
  const [run, setRun] = useState(0);
  const [lastOpen, setLastOpen] = useState(false);
  if (open !== lastOpen) {
    setLastOpen(open);
    if (open) {
      setPath(initialPath ?? null);
      setStep(0);
      setRun((held) => held + 1);
    }
  }

  const choose = (next: MachinePath | null) => {
    setPath(next);
    setStep(0);
    setRun((held) => held + 1);
  };
  const focus = useOpenerFocus(open);
  const restored = useRef(false);
  // The wizard may live inside the notice that asks for the key: the list it
  // locked comes back (and the notice goes) once the wizard is closed.
  const close = (next: boolean) => {
    onOpenChange(next);
    if (!next && restored.current) reloadAfterRestore();
    if (!next) restored.current = false;
  };
  const stepProps = { step, setStep, onBackToChooser: () => choose(null), onDone: () => close(false), onRestored: () => (restored.current = true) };

  return (
    <DialogPrimitive.Root open={open} onOpenChange={close}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <DialogPrimitive.Content
          {...focus}
          aria-describedby={undefined}
          className={cn(DIALOG_FRAME, 'max-w-lg')}
        >
          <DialogPrimitive.Title className="sr-only">{t('moveMachine.title')}</DialogPrimitive.Title>
          {path === null && <MachineChooser onChoose={choose} />}
          {path === 'old' && <LeaveMachineSteps key={`old-${run}`} {...stepProps} />}
          {path === 'new' && <ArriveMachineSteps key={`new-${run}`} {...stepProps} />}
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
