// The custom rules section: the list with switches and delete buttons, the
// add-rule dialog, and the CSV import and export.
import { Download, ListFilter, Plus, Trash2, Upload } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { ApiError } from '../../api/apiError';
import { api } from '../../api/backendApi';
import { Button } from '../../components/ui/button';
import { Spinner } from '../../components/ui/spinner';
import { exportLanguage } from '../../lib/exportLanguage';
import { dispatchRulesUpdated, RULES_UPDATED_EVENT } from '../../lib/rulesEvents';
import { showConfirmation } from '../../platform/desktopServices';
import { pickFile } from '../../platform/documentFiles';
import { chooseSaveTarget, reportSaveFailure, writeSaveTarget } from '../../platform/saveFiles';
import { useTourStore } from '../../stores/tourStore';
import { SettingsSection } from '../SettingsSection';
import { AddRuleDialog } from './AddRuleDialog';
import { importErrorLines, readImportResult, readRuleRecords, type Rule } from './ruleRecords';

const badge = 'rounded border px-1.5 py-0.5 text-[10px] leading-none';

function RuleRow({ rule, onToggle, onDelete }: { rule: Rule; onToggle: (enabled: boolean) => void; onDelete: () => void }) {
  const { t, i18n } = useTranslation();
  const kindColour = rule.kind === 'always_flag' ? 'border-blue-300 text-blue-700 dark:border-blue-800 dark:text-blue-300' : 'border-emerald-300 text-emerald-700 dark:border-emerald-800 dark:text-emerald-300';
  const lastHit = rule.last_hit_at ? new Date(rule.last_hit_at).toLocaleDateString(i18n.language) : '';
  return (
    <li className="flex items-center gap-3 px-3 py-2" data-testid="rule-row">
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-1.5">
          <span className="truncate font-mono text-sm">{rule.term}</span>
          <span className={`${badge} ${kindColour}`}>{t(`settings.rules.kind.${rule.kind}`)}</span>
          {rule.rule_type === 'regex' && <span className={`${badge} border-violet-300 text-violet-700`}>{t('settings.rules.ruleType.regex')}</span>}
          {rule.label ? (
            <span className={`${badge} font-mono`} title={t('settings.rules.customType')}>
              [{rule.label}]
            </span>
          ) : (
            rule.pii_type && <span className={badge}>{t(`piiTypes.${rule.pii_type}`)}</span>
          )}
          {rule.case_sensitive && (
            <span className={badge} title={t('settings.rules.caseSensitive')}>
              Aa
            </span>
          )}
          {!rule.whole_word && <span className={badge}>{t('settings.rules.substring')}</span>}
        </div>
        <p className="text-[11px] text-muted-foreground">
          {rule.hit_count > 0 ? t('settings.rules.hits', { count: rule.hit_count, date: lastHit }) : t('settings.rules.noHits')}
        </p>
      </div>
      <input
        type="checkbox"
        role="switch"
        aria-label={t('settings.rules.enabledToggle')}
        checked={rule.enabled}
        onChange={(event) => onToggle(event.target.checked)}
        className="size-4"
      />
      <Button variant="ghost" size="icon" title={t('common.delete')} aria-label={t('common.delete')} onClick={onDelete}>
        <Trash2 className="size-4" />
      </Button>
    </li>
  );
}

export function RulesSection() {
  const { t, i18n } = useTranslation();
  const [rules, setRules] = useState<Rule[]>([]);
  const [loaded, setLoaded] = useState(false);
  const tourRunning = useTourStore((state) => state.running);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [busy, setBusy] = useState(false);

  const load = useCallback(async () => {
    try {
      setRules(readRuleRecords((await api.rules.list())?.rules));
    } catch (error) {
      if (!(error instanceof ApiError && error.status === 409)) console.error('rules load failed', error);
    } finally {
      setLoaded(true);
    }
  }, []);

  // The guided tour shows the section over its sample world: it asks the
  // backend nothing until the tour ends.
  useEffect(() => {
    if (tourRunning) return;
    void load();
    const reload = () => void load();
    window.addEventListener(RULES_UPDATED_EVENT, reload);
    return () => window.removeEventListener(RULES_UPDATED_EVENT, reload);
  }, [load, tourRunning]);

  const toggle = async (rule: Rule, enabled: boolean) => {
    try {
      const answer = await api.rules.update(rule.id, { enabled });
      const updated = readRuleRecords(answer ? [answer] : [])[0];
      if (updated) setRules((list) => list.map((entry) => (entry.id === updated.id ? updated : entry)));
      dispatchRulesUpdated();
    } catch {
      toast.error(t('common.error'));
    }
  };

  const remove = async (rule: Rule) => {
    if (!(await showConfirmation(t('settings.rules.deleteConfirm', { term: rule.term })))) return;
    try {
      await api.rules.remove(rule.id);
      setRules((list) => list.filter((entry) => entry.id !== rule.id));
      dispatchRulesUpdated();
      toast.success(t('settings.rules.deleted'));
    } catch {
      toast.error(t('common.error'));
    }
  };

  const created = (rule: Rule) => {
    setRules((list) => [...list, rule]);
    dispatchRulesUpdated();
    toast.success(t('settings.rules.created'));
  };

  const exportRules = async () => {
    let target;
    try {
      target = await chooseSaveTarget('veskor_rules.csv');
    } catch (error) {
      reportSaveFailure(error);
      return;
    }
    if (target === null) return;
    setBusy(true);
    try {
      const blob = await api.rules.exportCsv(exportLanguage(i18n.language));
      const outcome = await writeSaveTarget(target, { kind: 'blob', blob });
      if (outcome.saved) toast.success(t('settings.rules.exported'));
    } catch {
      toast.error(t('common.error'));
    } finally {
      setBusy(false);
    }
  };

  const importRules = async (file: File) => {
    setBusy(true);
    try {
      const result = readImportResult(await api.rules.importCsv(file));
      await load();
      dispatchRulesUpdated();
      const counts = { imported: result.imported, skipped: result.skipped };
      if (result.errors.length === 0) {
        toast.success(t('settings.rules.importDone', counts));
      } else {
        toast.warning(t('settings.rules.importPartial', { ...counts, errors: result.errors.length }), {
          duration: 10_000,
          description: importErrorLines(result.errors, t, (key) => i18n.exists(key)),
        });
      }
    } catch (error) {
      toast.error(error instanceof ApiError && error.code === 'RULE_IMPORT_TOO_LARGE' ? t('settings.rules.importTooLarge') : t('common.error'));
    } finally {
      setBusy(false);
    }
  };

  // The platform's file chooser: the desktop's own dialog, or the browser's.
  const chooseImportFile = async () => {
    const file = await pickFile('.csv');
    if (file) await importRules(file);
  };

  return (
    <SettingsSection icon={ListFilter} title={t('settings.rules.title')} hint={t('settings.rules.hint')}>
      {loaded && rules.length === 0 && <p className="text-sm text-muted-foreground">{t('settings.rules.empty')}</p>}
      {rules.length > 0 && (
        <ul className="divide-y rounded-md border">
          {rules.map((rule) => (
            <RuleRow key={rule.id} rule={rule} onToggle={(enabled) => void toggle(rule, enabled)} onDelete={() => void remove(rule)} />
          ))}
        </ul>
      )}
      <div className="flex flex-wrap gap-2">
        <Button variant="outline" size="sm" onClick={() => setDialogOpen(true)}>
          <Plus className="size-4" />
          {t('settings.rules.add')}
        </Button>
        <Button variant="outline" size="sm" disabled={busy} onClick={() => void chooseImportFile()}>
          {busy ? <Spinner className="size-4" /> : <Upload className="size-4" />}
          {t('settings.rules.import')}
        </Button>
        <Button variant="outline" size="sm" disabled={busy || rules.length === 0} onClick={() => void exportRules()}>
          <Download className="size-4" />
          {t('settings.rules.export')}
        </Button>
      </div>
      <p className="text-[11px] text-muted-foreground">{t('settings.rules.nextRunHint')}</p>
      <AddRuleDialog open={dialogOpen} onOpenChange={setDialogOpen} onCreated={created} />
    </SettingsSection>
  );
}
