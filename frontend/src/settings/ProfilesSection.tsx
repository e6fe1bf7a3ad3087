// The detection profiles section: shows which profile or preset the setup equals,
// applies presets and profiles, and saves, updates, renames and deletes profiles.
import * as MenuPrimitive from '@radix-ui/react-dropdown-menu';
import { Ellipsis, Layers } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { ApiError } from '../api/apiError';
import { api } from '../api/backendApi';
import { Button } from '../components/ui/button';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../components/ui/dropdown-menu';
import { Spinner } from '../components/ui/spinner';
import { showConfirmation } from '../platform/desktopServices';
import { useAnchoredProfileStore } from '../profiles/anchoredProfileStore';
import { activatePreset, activateProfile } from '../profiles/applySetup';
import { currentSetupOf, setupText } from '../profiles/currentSetup';
import { enabledRuleIds, matchCurrentSetup } from '../profiles/matchCurrentSetup';
import { CUSTOM_SETUP_ID, PRESET_ID_PREFIX, PRESETS, presetNameKey, presetOfValue } from '../profiles/presets';
import { readRules, type Profile, type RuleState } from '../profiles/profileRecords';
import { useProfilesAndRules } from '../profiles/useProfilesAndRules';
import { useSettingsStore } from '../stores/settingsStore';
import { selectClass, selectWrapperClass } from './controls';
import { ProfileNameDialog, type ProfileNameMode } from './ProfileNameDialog';
import { SettingsSection } from './SettingsSection';
import { Select, SelectItem, SelectGroup, SelectSeparator } from '../components/ui/select';
import { MESSAGE_TEXT } from '../lib/messageColours';

const CLOSED_DIALOG = { open: false, mode: 'create' as ProfileNameMode, name: '' };

/** The full profile body of the current setup under a name; the rules are read afresh when possible. */
async function captureCurrentSetup(name: string, knownRules: readonly RuleState[]) {
  let rules = knownRules;
  try {
    rules = readRules((await api.rules.list())?.rules);
  } catch {
    // The enabled rules already known stand in.
  }
  const settings = useSettingsStore.getState();
  return {
    name,
    pii_types: [...settings.defaultPiiTypes],
    threshold: settings.defaultThreshold,
    detection_language: settings.detectionLanguage,
    detection_depth: settings.detectionDepth,
    public_authorities_are_pii: settings.publicAuthoritiesArePii,
    rule_ids: enabledRuleIds(rules),
  };
}

export function ProfilesSection() {
  const { t } = useTranslation();
  const { profiles, rules, reload } = useProfilesAndRules();
  const settings = useSettingsStore();
  const anchoredId = useAnchoredProfileStore((state) => state.anchoredId);
  const setAnchoredId = useAnchoredProfileStore((state) => state.setAnchoredId);
  const [busy, setBusy] = useState(false);
  const [dialog, setDialog] = useState(CLOSED_DIALOG);
  const [saving, setSaving] = useState(false);

  const match = useMemo(
    () => matchCurrentSetup(currentSetupOf(settings, rules), profiles, anchoredId, t('settings.profiles.customSetup')),
    [settings, rules, profiles, anchoredId, t],
  );
  const anchored = match.anchored;

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch {
      toast.error(t('common.error'));
    } finally {
      setBusy(false);
    }
  };

  const choose = (value: string) => {
    if (value === match.value || value === CUSTOM_SETUP_ID) return;
    const preset = presetOfValue(value);
    if (preset) {
      void run(async () => {
        const result = await activatePreset(preset);
        setAnchoredId(PRESET_ID_PREFIX + preset.id);
        const name = t(presetNameKey(preset.id));
        toast.success(t('settings.profiles.applied', { name }));
        if (result.rules_disabled > 0) toast.info(t('settings.profiles.presetRulesDisabled', { count: result.rules_disabled }));
        await reload();
      });
      return;
    }
    const profile = profiles.find((candidate) => candidate.id === value);
    if (!profile) return;
    void run(async () => {
      const result = await activateProfile(profile);
      setAnchoredId(profile.id);
      toast.success(t('settings.profiles.applied', { name: profile.name }));
      if (result.missing_rule_ids.length > 0) toast.info(t('settings.profiles.missingRules', { count: result.missing_rule_ids.length }));
      await reload();
    });
  };

  const updateAnchored = (profile: Profile) =>
    void run(async () => {
      await api.profiles.update(profile.id, await captureCurrentSetup(profile.name, rules));
      toast.success(t('settings.profiles.updated', { name: profile.name }));
      await reload();
    });

  const deleteAnchored = async (profile: Profile) => {
    if (!(await showConfirmation(t('settings.profiles.deleteConfirm', { name: profile.name })))) return;
    await run(async () => {
      await api.profiles.remove(profile.id);
      setAnchoredId(null);
      await reload();
    });
  };

  const save = async () => {
    const name = dialog.name.trim();
    if (!name || saving) return;
    setSaving(true);
    try {
      if (dialog.mode === 'create') {
        const created = await api.profiles.create(await captureCurrentSetup(name, rules));
        if (typeof created?.id === 'string' || typeof created?.id === 'number') setAnchoredId(String(created.id));
        toast.success(t('settings.profiles.saved', { name }));
      } else {
        if (!anchored) return;
        await api.profiles.update(anchored.id, { name });
        toast.success(t('settings.profiles.renamed'));
      }
      setDialog(CLOSED_DIALOG);
      await reload();
    } catch (error) {
      toast.error(error instanceof ApiError && error.status === 409 ? t('settings.profiles.nameConflict') : t('common.error'));
    } finally {
      setSaving(false);
    }
  };

  const itemClass = 'cursor-default rounded-sm px-2 py-1.5 text-sm data-[disabled]:opacity-50 data-[highlighted]:bg-accent';

  return (
    <SettingsSection icon={Layers} title={t('settings.profiles.title')} hint={t('settings.profiles.hint')}>
      <div className="flex items-center gap-2">
        <Select aria-label={t('settings.profiles.title')} className={selectClass} wrapperClassName={selectWrapperClass} value={match.value} disabled={busy} onValueChange={(value) => choose(value)}>
          <SelectItem value={CUSTOM_SETUP_ID} disabled>
            {match.value === CUSTOM_SETUP_ID ? setupText(match, t) : t('settings.profiles.customSetup')}
          </SelectItem>
          <SelectSeparator />
          <SelectGroup label={t('settings.profiles.presetsTitle')}>
            {PRESETS.map((preset) => (
              <SelectItem key={preset.id} value={PRESET_ID_PREFIX + preset.id}>
                {PRESET_ID_PREFIX + preset.id === match.value ? setupText(match, t) : t(presetNameKey(preset.id))}
              </SelectItem>
            ))}
          </SelectGroup>
          {profiles.length > 0 && <SelectSeparator />}
          {profiles.length > 0 && (
            <SelectGroup label={t('settings.profiles.yourProfilesTitle')}>
              {profiles.map((profile) => (
                <SelectItem key={profile.id} value={profile.id}>
                  {profile.id === match.value ? setupText(match, t) : profile.name}
                </SelectItem>
              ))}
            </SelectGroup>
          )}
        </Select>
        <Button variant="outline" size="sm" disabled={busy} onClick={() => setDialog({ open: true, mode: 'create', name: '' })}>
          {t('settings.profiles.saveAsNew')}
        </Button>
        <DropdownMenu>
          <DropdownMenuTrigger asChild disabled={busy}>
            <Button variant="ghost" size="icon" aria-label={t('settings.profiles.actions')} title={t('settings.profiles.actions')}>
              {busy ? <Spinner className="size-4" /> : <Ellipsis className="size-4" />}
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <MenuPrimitive.Item className={itemClass} disabled={!anchored || !match.drifted} onSelect={() => anchored && updateAnchored(anchored)}>
              {t('settings.profiles.updateCurrent', { name: anchored ? `"${anchored.name}"` : '' })}
            </MenuPrimitive.Item>
            <MenuPrimitive.Item
              className={itemClass}
              disabled={!anchored}
              onSelect={() => anchored && setDialog({ open: true, mode: 'rename', name: anchored.name })}
            >
              {t('settings.profiles.rename')}
            </MenuPrimitive.Item>
            <MenuPrimitive.Separator className="my-1 h-px bg-border" />
            <MenuPrimitive.Item className={`${itemClass} ${MESSAGE_TEXT.error}`} disabled={!anchored} onSelect={() => anchored && void deleteAnchored(anchored)}>
              {t('common.delete')}
            </MenuPrimitive.Item>
          </DropdownMenuContent>
        </DropdownMenu>
      </div>
      <p className="text-xs text-muted-foreground">{t('settings.profiles.masterHint')}</p>
      <ProfileNameDialog
        open={dialog.open}
        mode={dialog.mode}
        name={dialog.name}
        saving={saving}
        onNameChange={(name) => setDialog((current) => ({ ...current, name }))}
        onCancel={() => setDialog(CLOSED_DIALOG)}
        onSave={() => void save()}
      />
    </SettingsSection>
  );
}
