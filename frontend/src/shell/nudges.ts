// The one nudge a page may show: back up the encryption key, or review
// crash reporting.
import { toast } from 'sonner';
import type { SecurityStatus } from '../api/records';
import { i18n } from '../i18n/i18n';
import { useSettingsStore } from '../stores/settingsStore';
import { useUIStore } from '../stores/uiStore';
import { backUpEncryptionKey } from './keyBackup';

export type Nudge = 'keyBackup' | 'crashReports' | null;

export const NUDGE_DURATION_MS = 15_000;

/**
 * How a nudge is laid out. It shows at the bottom right with every other
 * notice, and comes at the first start, while the intake waits for a document:
 * wider than an ordinary notice, its text reads across the whole notice in a
 * few lines, with the action below it, so it stays low, under the intake's
 * main actions ("Load Text"), and clear of the header and the tabs above. Its
 * text squeezed beside a long action label would stand in a narrow column and
 * reach up over them.
 */
export const NUDGE_LAYOUT = {
  classNames: {
    toast: 'w-[min(30rem,calc(100vw-3rem))]! flex-wrap!',
    // The icon (with its margins and the gap) fits in the 2rem the text leaves it.
    content: 'grow basis-[calc(100%-2rem)]!',
    actionButton: 'ml-auto!',
  },
} as const;

export interface NudgeFacts {
  hasUpdateOffer: boolean;
  desktop: boolean;
  keyBackupDone: boolean;
  crashReportingAvailable: boolean;
  crashReportingEnabled: boolean;
  crashHintShown: boolean;
}

/**
 * No nudge beside an update offer. In the host, a key that exists and is not
 * yet backed up comes first; otherwise crash reporting that is offered but
 * off, as long as its hint was never shown.
 */
export async function chooseNudge(facts: NudgeFacts, securityStatus: () => Promise<SecurityStatus>): Promise<Nudge> {
  if (facts.hasUpdateOffer) return null;
  if (facts.desktop && !facts.keyBackupDone) {
    const status = await securityStatus().catch(() => null);
    if (status?.has_key === true && status.key_recovery_needed !== true) return 'keyBackup';
  }
  if (facts.crashReportingAvailable && !facts.crashReportingEnabled && !facts.crashHintShown) return 'crashReports';
  return null;
}

export async function showNudge(nudge: Nudge): Promise<void> {
  if (nudge === 'keyBackup') {
    toast.info(i18n.t('keyBackup.nudge'), {
      ...NUDGE_LAYOUT,
      duration: NUDGE_DURATION_MS,
      action: { label: i18n.t('keyBackup.nudgeAction'), onClick: () => void backUpEncryptionKey() },
    });
  } else if (nudge === 'crashReports') {
    // Stored first, so the hint never comes back, even when the toast is dismissed at once.
    await useSettingsStore.getState().updateSetting('crash_hint_shown', 'true');
    toast.info(i18n.t('crashReports.nudge'), {
      ...NUDGE_LAYOUT,
      duration: NUDGE_DURATION_MS,
      action: {
        label: i18n.t('crashReports.nudgeAction'),
        onClick: () => {
          useUIStore.getState().setSettingsGroup('privacy');
          useUIStore.getState().setActiveTab('settings');
        },
      },
    });
  }
}
