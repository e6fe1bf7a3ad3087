import { BookMarked, ChevronDown } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { Button } from '../../components/ui/button';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from '../../components/ui/dropdown-menu';
import { activatePreset, activateProfile } from '../../profiles/applySetup';
import { CUSTOM_SETUP_ID, PRESET_ID_PREFIX, PRESETS, presetNameKey, presetOfValue } from '../../profiles/presets';
import { currentSetupOf, reviewLeftSetup, setupText } from '../../profiles/currentSetup';
import { matchCurrentSetup } from '../../profiles/matchCurrentSetup';
import { useAnchoredProfileStore } from '../../profiles/anchoredProfileStore';
import { useProfilesAndRules } from '../../profiles/useProfilesAndRules';
import { useDetectionStore } from '../../stores/detectionStore';
import { useSettingsStore } from '../../stores/settingsStore';
import { Tooltip } from '../../components/ui/tooltip';
import { MenuGroup, MenuLabel, MenuSeparator } from './menuParts';
import { COMPACT_BUTTON, ROOMY_BLOCK, ROOMY_ONLY } from './toolbarWidth';

/**
 * The detection profile in force (a saved profile, a preset, or "Custom"),
 * and the way to apply another one.
 */
export function ProfileSelect() {
  const { t } = useTranslation();
  const { profiles, rules } = useProfilesAndRules();
  const anchoredId = useAnchoredProfileStore((state) => state.anchoredId);
  const defaultPiiTypes = useSettingsStore((state) => state.defaultPiiTypes);
  const defaultThreshold = useSettingsStore((state) => state.defaultThreshold);
  const detectionLanguage = useSettingsStore((state) => state.detectionLanguage);
  const detectionDepth = useSettingsStore((state) => state.detectionDepth);
  const publicAuthoritiesArePii = useSettingsStore((state) => state.publicAuthoritiesArePii);
  const confidenceThreshold = useDetectionStore((state) => state.confidenceThreshold);
  const enabledTypes = useDetectionStore((state) => state.enabledTypes);
  const [applying, setApplying] = useState(false);

  const customText = t('settings.profiles.customSetup');
  const match = useMemo(
    () =>
      matchCurrentSetup(
        currentSetupOf({ defaultPiiTypes, defaultThreshold, detectionLanguage, detectionDepth, publicAuthoritiesArePii }, rules),
        profiles,
        anchoredId,
        customText,
      ),
    [defaultPiiTypes, defaultThreshold, detectionLanguage, detectionDepth, publicAuthoritiesArePii, rules, profiles, anchoredId, customText],
  );

  async function choose(value: string) {
    if (applying || value === CUSTOM_SETUP_ID) return;
    const setAnchoredId = useAnchoredProfileStore.getState().setAnchoredId;
    if (value.startsWith(PRESET_ID_PREFIX)) {
      const preset = presetOfValue(value);
      if (!preset) return;
      setApplying(true);
      try {
        const result = await activatePreset(preset);
        setAnchoredId(PRESET_ID_PREFIX + preset.id);
        toast.success(t('settings.profiles.applied', { name: t(presetNameKey(preset.id)) }));
        if (result.rules_disabled > 0) toast.info(t('settings.profiles.presetRulesDisabled', { count: result.rules_disabled }));
      } catch {
        toast.error(t('common.error'));
      } finally {
        setApplying(false);
      }
      return;
    }
    const profile = profiles.find((candidate) => candidate.id === value);
    if (!profile) return;
    setApplying(true);
    try {
      const result = await activateProfile(profile);
      setAnchoredId(profile.id);
      toast.success(t('settings.profiles.applied', { name: profile.name }));
      if (result.missing_rule_ids.length > 0) {
        toast.info(t('settings.profiles.missingRules', { count: result.missing_rule_ids.length }));
      }
    } catch {
      toast.error(t('common.error'));
    } finally {
      setApplying(false);
    }
  }

  // The settings' setup for the next document, marked as changed once the
  // review's own slider or type menu left it.
  const changed = reviewLeftSetup({ defaultPiiTypes, defaultThreshold }, { confidenceThreshold, enabledTypes });
  const shown = setupText(match, t, changed);
  // The label may be cut or hidden in a narrow toolbar: the tooltip and the name tell it in full.
  const full = t('toolbar.profileCurrent', { profile: shown });
  return (
    <DropdownMenu>
      <Tooltip content={full}>
        <DropdownMenuTrigger asChild disabled={applying}>
          <Button
            variant="outline"
            size="sm"
            className={`w-auto min-w-[140px] shrink-0 justify-between group-data-[fit~=icons]/toolbar:w-24 group-data-[fit~=icons]/toolbar:min-w-0 group-data-[fit~=tight]/toolbar:w-auto ${COMPACT_BUTTON}`}
            data-tour="toolbar-profile"
            aria-label={full}
          >
            <BookMarked aria-hidden="true" className="hidden size-4 group-data-[fit~=tight]/toolbar:block" />
            <span className={`truncate ${ROOMY_ONLY}`}>{shown}</span>
            <ChevronDown aria-hidden="true" className={`size-3.5 opacity-60 ${ROOMY_BLOCK}`} />
          </Button>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent align="start">
        <DropdownMenuRadioGroup value={match.value} onValueChange={(value) => void choose(value)}>
          <DropdownMenuRadioItem value={CUSTOM_SETUP_ID} disabled>
            {t('settings.profiles.customSetup')}
          </DropdownMenuRadioItem>
          <MenuSeparator />
          <MenuGroup>
            <MenuLabel>{t('settings.profiles.presetsTitle')}</MenuLabel>
            {PRESETS.map((preset) => (
              <DropdownMenuRadioItem key={preset.id} value={PRESET_ID_PREFIX + preset.id}>
                {PRESET_ID_PREFIX + preset.id === match.value ? shown : t(presetNameKey(preset.id))}
              </DropdownMenuRadioItem>
            ))}
          </MenuGroup>
          {profiles.length > 0 && (
            <>
              <MenuSeparator />
              <MenuGroup>
                <MenuLabel>{t('settings.profiles.yourProfilesTitle')}</MenuLabel>
                {profiles.map((profile) => (
                  <DropdownMenuRadioItem key={profile.id} value={profile.id}>
                    {profile.id === match.value ? shown : profile.name}
                  </DropdownMenuRadioItem>
                ))}
              </MenuGroup>
            </>
          )}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

