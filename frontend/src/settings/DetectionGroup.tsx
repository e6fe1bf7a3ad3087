// The Detection group: profiles, the plain detection settings, the rules and the compute profile.
import { Check, Cpu, Download, Gauge, Landmark, Languages, Shield, SlidersHorizontal } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { ALL_PII_TYPES, piiColorClasses } from '../detection/piiTypes';
import { cn } from '../lib/cn';
import { useSettingsStore } from '../stores/settingsStore';
import { selectClass, selectWrapperClass } from './controls';
import { ProfilesSection } from './ProfilesSection';
import { saveSetting } from './saveSetting';
import { sensitivityText } from './sensitivityLabel';
import { SettingsSection } from './SettingsSection';
import { selectAllToggle, togglePiiType } from './togglePiiType';
import { requestModelRedownload, useModelsReady } from './useModelsReady';
import { Select, SelectItem } from '../components/ui/select';
import { MESSAGE_TEXT } from '../lib/messageColours';

const COMPUTE_PROFILES = [
  { value: 'auto', key: 'settings.profileAuto' },
  { value: 'light', key: 'settings.profileLight' },
  { value: 'standard', key: 'settings.profileStandard' },
  { value: 'performance', key: 'settings.profilePerformance' },
  { value: 'ultra', key: 'settings.profileUltra' },
] as const;

export interface DetectionGroupProps {
  /** The custom rules section, placed inside the guided tour's "settings-rules" anchor. */
  rulesSection?: ReactNode;
}

export function DetectionGroup({ rulesSection }: DetectionGroupProps) {
  const { t } = useTranslation();
  const settings = useSettingsStore();
  const modelsReady = useModelsReady();
  const types = settings.defaultPiiTypes;
  // Only a compute profile other than the one the backend started with waits for a restart.
  const restartNeeded =
    settings.computeProfileAtStart !== null && settings.computeProfileOverride !== settings.computeProfileAtStart;

  return (
    <>
      <ProfilesSection />
      <hr />
      <SettingsSection icon={Languages} title={t('settings.detectionLanguage')} hint={t('settings.detectionLanguageHint')}>
        <Select
          aria-label={t('settings.detectionLanguage')}
          className={selectClass} wrapperClassName={selectWrapperClass}
          value={settings.detectionLanguage}
          onValueChange={(value) => void saveSetting('detection_language', value)}
        >
          <SelectItem value="de">{t('settings.langDe')}</SelectItem>
          <SelectItem value="en">{t('settings.langEn')}</SelectItem>
          <SelectItem value="both">{t('settings.langBoth')}</SelectItem>
        </Select>
      </SettingsSection>
      <hr />
      <div data-tour="settings-depth">
        <SettingsSection icon={Gauge} title={t('settings.detectionDepth')} hint={t('settings.detectionDepthHint')}>
          <Select
            aria-label={t('settings.detectionDepth')}
            className={selectClass} wrapperClassName={selectWrapperClass}
            value={settings.detectionDepth}
            onValueChange={(value) => void saveSetting('detection_depth', value)}
          >
            <SelectItem value="thorough">{t('settings.depthThorough')}</SelectItem>
            <SelectItem value="fast">{t('settings.depthFast')}</SelectItem>
          </Select>
          <p className="text-xs text-muted-foreground">
            {settings.detectionDepth === 'fast' ? t('settings.depthFastDesc') : t('settings.depthThoroughDesc')}
          </p>
        </SettingsSection>
      </div>
      <hr />
      <SettingsSection icon={Landmark} title={t('settings.publicAuthoritiesPii')} hint={t('settings.publicAuthoritiesPiiHint')}>
        <input
          id="public-authorities-pii"
          type="checkbox"
          role="switch"
          aria-label={t('settings.publicAuthoritiesPii')}
          checked={settings.publicAuthoritiesArePii}
          onChange={(event) => void saveSetting('public_authorities_are_pii', event.target.checked)}
          className="size-4"
        />
      </SettingsSection>
      <hr />
      <SettingsSection icon={SlidersHorizontal} title={t('settings.defaultSensitivity')} hint={t('settings.defaultSensitivityHint')}>
        <div className="flex items-center gap-3">
          <input
            type="range"
            min={0}
            max={1}
            step={0.05}
            aria-label={t('settings.defaultSensitivity')}
            value={settings.defaultThreshold}
            onChange={(event) => void saveSetting('default_threshold', event.target.value)}
            className="w-64"
          />
          <span className="text-sm">{sensitivityText(settings.defaultThreshold, t)}</span>
        </div>
      </SettingsSection>
      <hr />
      <SettingsSection icon={Shield} title={t('settings.defaultPiiTypes')} hint={t('settings.defaultPiiTypesHint')}>
        <button type="button" className="self-start text-xs underline" onClick={() => void saveSetting('default_pii_types', selectAllToggle(types))}>
          {types.length === ALL_PII_TYPES.length ? t('review.deselectAll') : t('review.selectAll')}
        </button>
        {/* A name too long for its cell wraps inside it (long compounds carry a soft hyphen) instead of running into the next. */}
        <div className="grid grid-cols-2 gap-2 md:grid-cols-3">
          {ALL_PII_TYPES.map((code) => {
            const colours = piiColorClasses(code);
            return (
              <label key={code} data-testid={`default-type-${code}`} className="flex min-w-0 items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  className="shrink-0"
                  checked={types.includes(code)}
                  onChange={() => void saveSetting('default_pii_types', togglePiiType(types, code))}
                />
                <span className={cn('size-2.5 shrink-0 rounded-full border', colours.bg, colours.border)} aria-hidden />
                <span className="min-w-0 break-words">{t(`piiTypes.${code}`)}</span>
              </label>
            );
          })}
        </div>
      </SettingsSection>
      <hr />
      <div data-tour="settings-rules">{rulesSection}</div>
      {rulesSection && <hr />}
      <SettingsSection icon={Cpu} title={t('settings.computeProfile')} hint={t('settings.computeProfileHint')}>
        <Select
          aria-label={t('settings.computeProfile')}
          className={selectClass} wrapperClassName={selectWrapperClass}
          value={settings.computeProfileOverride || 'auto'}
          onValueChange={(value) => void saveSetting('compute_profile_override', value === 'auto' ? '' : value)}
        >
          {COMPUTE_PROFILES.map((option) => (
            <SelectItem key={option.value} value={option.value}>
              {t(option.key)}
            </SelectItem>
          ))}
        </Select>
        <p className="text-xs text-muted-foreground">
          {t('settings.currentProfile', { profile: settings.detectedProfile })} · {t('settings.systemRam', { ram: settings.systemRamGb })} ·{' '}
          {settings.gpuAvailable ? t('settings.gpuAvailable') : t('settings.gpuNotAvailable')}
        </p>
        {restartNeeded && (
          <p role="status" className={`text-xs ${MESSAGE_TEXT.warning}`}>
            {t('settings.restartRequired')}
          </p>
        )}
        {modelsReady ? (
          <p className={`flex items-center gap-1 text-sm ${MESSAGE_TEXT.success}`}>
            <Check className="size-4" />
            {t('settings.modelsReady')}
          </p>
        ) : (
          <Button variant="outline" size="sm" className="self-start" onClick={requestModelRedownload}>
            <Download className="size-3.5" />
            {t('settings.downloadModels')}
          </Button>
        )}
      </SettingsSection>
    </>
  );
}
