import { describe, expect, it } from 'vitest';
import type { SecurityStatus } from '../api/records';
import { chooseNudge, type NudgeFacts } from './nudges';

const facts = (changes: Partial<NudgeFacts>): NudgeFacts => ({
  hasUpdateOffer: false,
  desktop: true,
  keyBackupDone: false,
  crashReportingAvailable: true,
  crashReportingEnabled: false,
  crashHintShown: false,
  ...changes,
});

const keyPresent = async (): Promise<SecurityStatus> => ({ has_key: true, key_recovery_needed: false });

describe('chooseNudge', () => {
  const cases: { name: string; facts: Partial<NudgeFacts>; status: () => Promise<SecurityStatus>; nudge: string | null }[] = [
    { name: 'an update offer silences every nudge', facts: { hasUpdateOffer: true }, status: keyPresent, nudge: null },
    { name: 'a key not backed up comes first', facts: {}, status: keyPresent, nudge: 'keyBackup' },
    { name: 'no key backup nudge in a browser', facts: { desktop: false }, status: keyPresent, nudge: 'crashReports' },
    { name: 'a backed-up key leaves crash reporting', facts: { keyBackupDone: true }, status: keyPresent, nudge: 'crashReports' },
    {
      name: 'a key that needs recovery is not offered for backup',
      facts: {},
      status: async () => ({ has_key: true, key_recovery_needed: true }),
      nudge: 'crashReports',
    },
    { name: 'no key yet', facts: {}, status: async () => ({ has_key: false, key_recovery_needed: false }), nudge: 'crashReports' },
    { name: 'a failed status counts as no key', facts: {}, status: () => Promise.reject(new Error('x')), nudge: 'crashReports' },
    { name: 'crash reporting already on', facts: { keyBackupDone: true, crashReportingEnabled: true }, status: keyPresent, nudge: null },
    { name: 'crash hint already shown', facts: { keyBackupDone: true, crashHintShown: true }, status: keyPresent, nudge: null },
    { name: 'crash reporting not offered', facts: { keyBackupDone: true, crashReportingAvailable: false }, status: keyPresent, nudge: null },
  ];
  it.each(cases)('$name', async ({ facts: changes, status, nudge }) => {
    await expect(chooseNudge(facts(changes), status)).resolves.toBe(nudge);
  });
});
