// The dialog that creates a never-flag or always-flag rule.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { api } from '../../api/backendApi';
import { Button } from '../../components/ui/button';
import { Spinner } from '../../components/ui/spinner';
import { selectClass, selectWrapperClass } from '../controls';
import {
  ANY_TYPE_VALUE,
  canSaveRule,
  CUSTOM_TYPE_VALUE,
  INITIAL_RULE_FORM,
  LABEL_MAX,
  PATTERN_MAX,
  RULE_PII_TYPES,
  ruleCreateRequest,
  TERM_MAX,
  withKind,
  type RuleKind,
  type RuleType,
} from './ruleForm';
import { ruleSaveErrorText } from './ruleErrors';
import { readRuleRecord, type Rule } from './ruleRecords';
import { useOpenerFocus } from '../../hooks/useOpenerFocus';
import { Select, SelectItem } from '../../components/ui/select';
import { MESSAGE_TEXT } from '../../lib/messageColours';
import { DIALOG_BODY, DIALOG_FRAME_WITH_BODY } from '../../components/ui/dialogFrame';
import { cn } from '../../lib/cn';

export interface AddRuleDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onCreated: (rule: Rule) => void;
}

function SwitchField({ id, label, checked, onChange }: { id: string; label: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="flex items-center gap-2 text-sm">
      <input id={id} type="checkbox" role="switch" checked={checked} onChange={(event) => onChange(event.target.checked)} className="size-4" />
      {label}
    </label>
  );
}

const fieldClass = 'h-9 w-full rounded-md border border-input bg-background px-3 text-sm';

export function AddRuleDialog({ open, onOpenChange, onCreated }: AddRuleDialogProps) {
  const { t } = useTranslation();
  const focus = useOpenerFocus(open);
  const [form, setForm] = useState(INITIAL_RULE_FORM);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // A failed save's reason stands last among the fields, right above the buttons: scrolled into view.
  const errorRef = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    if (error) errorRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [error]);
  const regex = form.ruleType === 'regex';
  const custom = form.kind === 'always_flag' && form.type === CUSTOM_TYPE_VALUE;

  const close = () => {
    setForm(INITIAL_RULE_FORM);
    setError(null);
    setSaving(false);
    onOpenChange(false);
  };

  const save = async () => {
    if (!canSaveRule(form) || saving) return;
    setError(null);
    setSaving(true);
    try {
      const answer = await api.rules.create(ruleCreateRequest(form));
      const rule = answer ? readRuleRecord(answer) : null;
      if (rule) onCreated(rule);
      close();
    } catch (caught) {
      setError(ruleSaveErrorText(caught, t));
      setSaving(false);
    }
  };

  return (
    <DialogPrimitive.Root open={open} onOpenChange={(next) => (next ? onOpenChange(true) : close())}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <DialogPrimitive.Content
          {...focus} className={cn(DIALOG_FRAME_WITH_BODY, 'max-w-md gap-3')}>
          <DialogPrimitive.Title className="text-lg font-semibold">{t('settings.rules.addTitle')}</DialogPrimitive.Title>
          <DialogPrimitive.Description className="text-sm text-muted-foreground">{t('settings.rules.addDescription')}</DialogPrimitive.Description>

          <div data-testid="rule-fields" className={DIALOG_BODY}>
            <label className="flex flex-col gap-1 text-sm font-medium">
              {t('settings.rules.ruleTypeLabel')}
              <Select className={selectClass} wrapperClassName={selectWrapperClass} value={form.ruleType} onValueChange={(value) => setForm({ ...form, ruleType: value as RuleType })}>
                <SelectItem value="term">{t('settings.rules.ruleType.term')}</SelectItem>
                <SelectItem value="regex">{t('settings.rules.ruleType.regex')}</SelectItem>
              </Select>
            </label>

            <label htmlFor="rule-term" className="text-sm font-medium">
              {regex ? t('settings.rules.pattern') : t('settings.rules.term')}
            </label>
            <input
              id="rule-term"
              autoFocus
              maxLength={regex ? PATTERN_MAX : TERM_MAX}
              placeholder={regex ? t('settings.rules.patternPlaceholder') : t('settings.rules.termPlaceholder')}
              value={form.term}
              onChange={(event) => setForm({ ...form, term: event.target.value })}
              className={regex ? `${fieldClass} font-mono` : fieldClass}
            />
            {regex && <p className="text-xs text-muted-foreground">{t('settings.rules.patternHint')}</p>}

            <label className="flex flex-col gap-1 text-sm font-medium">
              {t('settings.rules.kindLabel')}
              <Select className={selectClass} wrapperClassName={selectWrapperClass} value={form.kind} onValueChange={(value) => setForm(withKind(form, value as RuleKind))}>
                <SelectItem value="never_flag">{t('settings.rules.kind.never_flag')}</SelectItem>
                <SelectItem value="always_flag">{t('settings.rules.kind.always_flag')}</SelectItem>
              </Select>
            </label>
            <p className="text-xs text-muted-foreground">
              {form.kind === 'never_flag' ? t('settings.rules.neverFlagHint') : t('settings.rules.alwaysFlagHint')}
            </p>

            <label className="flex flex-col gap-1 text-sm font-medium">
              {form.kind === 'never_flag' ? t('settings.rules.typeScope') : t('settings.rules.typeTarget')}
              <Select className={selectClass} wrapperClassName={selectWrapperClass} value={form.type} onValueChange={(value) => setForm({ ...form, type: value })}>
                {form.kind === 'never_flag' && <SelectItem value={ANY_TYPE_VALUE}>{t('settings.rules.anyType')}</SelectItem>}
                {RULE_PII_TYPES.map((type) => (
                  <SelectItem key={type} value={type}>
                    {t(`piiTypes.${type}`)}
                  </SelectItem>
                ))}
                {form.kind === 'always_flag' && <SelectItem value={CUSTOM_TYPE_VALUE}>{t('settings.rules.customType')}</SelectItem>}
              </Select>
            </label>

            {custom && (
              <>
                <label htmlFor="rule-label" className="text-sm font-medium">
                  {t('settings.rules.labelField')}
                </label>
                <input
                  id="rule-label"
                  maxLength={LABEL_MAX}
                  placeholder={t('settings.rules.labelPlaceholder')}
                  value={form.label}
                  onChange={(event) => setForm({ ...form, label: event.target.value.toUpperCase() })}
                  className={`${fieldClass} font-mono`}
                />
                <p className="text-xs text-muted-foreground">{t('settings.rules.labelHint')}</p>
              </>
            )}

            <SwitchField id="rule-case" label={t('settings.rules.caseSensitive')} checked={form.caseSensitive} onChange={(caseSensitive) => setForm({ ...form, caseSensitive })} />
            {!regex && (
              <SwitchField id="rule-whole" label={t('settings.rules.wholeWord')} checked={form.wholeWord} onChange={(wholeWord) => setForm({ ...form, wholeWord })} />
            )}

            {error && (
              <p ref={errorRef} role="alert" className={`text-sm ${MESSAGE_TEXT.error}`}>
                {error}
              </p>
            )}
          </div>

          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={close}>
              {t('common.cancel')}
            </Button>
            <Button disabled={!canSaveRule(form) || saving} onClick={() => void save()}>
              {saving && <Spinner className="size-3.5" />}
              {t('common.save')}
            </Button>
          </div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
