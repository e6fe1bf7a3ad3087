// The Settings tab: a navigation column of groups and the selected group's sections.
import { Info, ShieldCheck, SlidersHorizontal, type LucideIcon } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '../lib/cn';
import { useSettingsStore } from '../stores/settingsStore';
import { useUIStore } from '../stores/uiStore';
import { DetectionGroup } from './DetectionGroup';
import { GeneralGroup } from './GeneralGroup';
import { PrivacyGroup, type PrivacySlots } from './PrivacyGroup';
import { RulesSection } from './rules/RulesSection';

export type SettingsGroupId = 'general' | 'detection' | 'privacy';

export const SETTINGS_GROUPS: readonly { id: SettingsGroupId; icon: LucideIcon; labelKey: string }[] = [
  { id: 'general', icon: Info, labelKey: 'settings.groupGeneral' },
  { id: 'detection', icon: SlidersHorizontal, labelKey: 'settings.groupDetection' },
  { id: 'privacy', icon: ShieldCheck, labelKey: 'settings.groupPrivacy' },
];

const isGroupId = (value: string | null): value is SettingsGroupId => SETTINGS_GROUPS.some((group) => group.id === value);

export interface SettingsTabProps {
  /** The Data & Privacy sections, handed in by the page that composes this tab. */
  privacy?: PrivacySlots;
}

export function SettingsTab({ privacy }: SettingsTabProps) {
  const { t } = useTranslation();
  const isLoaded = useSettingsStore((state) => state.isLoaded);
  const requestedGroup = useUIStore((state) => state.settingsGroup);
  const setSettingsGroup = useUIStore((state) => state.setSettingsGroup);
  const [group, setGroup] = useState<SettingsGroupId>('general');

  useEffect(() => {
    if (requestedGroup === null) return;
    if (isGroupId(requestedGroup)) setGroup(requestedGroup);
    setSettingsGroup(null);
  }, [requestedGroup, setSettingsGroup]);

  if (!isLoaded) {
    return <div className="flex h-full items-center justify-center text-sm text-muted-foreground">{t('common.loading')}</div>;
  }

  return (
    <div className="flex h-full min-h-0">
      <nav aria-label={t('settings.title')} className="flex w-56 shrink-0 flex-col gap-1 border-r p-4">
        <h2 className="mb-2 text-lg font-semibold">{t('settings.title')}</h2>
        {SETTINGS_GROUPS.map(({ id, icon: Icon, labelKey }) => (
          <button
            key={id}
            type="button"
            aria-current={group === id ? 'true' : undefined}
            onClick={() => setGroup(id)}
            className={cn('flex items-center gap-2 rounded-md px-3 py-2 text-left text-sm', group === id ? 'bg-accent font-medium' : 'hover:bg-accent/50')}
          >
            <Icon className="size-4" aria-hidden />
            {t(labelKey)}
          </button>
        ))}
      </nav>
      {/* A group opens at its top: the scroll position of the group shown before is not carried over. */}
      <div key={group} data-testid="settings-scroll" className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto flex max-w-2xl flex-col gap-6 p-6">
          {group === 'general' && <GeneralGroup />}
          {group === 'detection' && <DetectionGroup rulesSection={<RulesSection />} />}
          {group === 'privacy' && <PrivacyGroup {...privacy} />}
        </div>
      </div>
    </div>
  );
}
