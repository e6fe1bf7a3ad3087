// What the shell starts once the backend is ready: the saved settings and
// projects, the update check with its offer, and the one nudge of the page.
import { useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { i18n } from '../i18n/i18n';
import { checkForUpdate, checkNativeUpdate, getAppVersion } from '../platform/updates';
import { isDesktop } from '../platform/hostChannel';
import { openExternalUrl } from '../platform/desktopServices';
import { useProjectStore } from '../stores/projectStore';
import { useSettingsStore } from '../stores/settingsStore';
import { installUpdateWithProgress } from './installUpdate';
import { chooseNudge, showNudge } from './nudges';
import { findUpdateOffer, releaseNotesDescription, type UpdateOffer } from './updateOffer';

function showUpdateOffer(offer: UpdateOffer): void {
  toast.info(i18n.t('update.available', { version: offer.version }), {
    duration: Infinity,
    description: releaseNotesDescription(offer.notes),
    action:
      offer.kind === 'native'
        ? { label: i18n.t('update.install'), onClick: () => void installUpdateWithProgress(offer.version) }
        : { label: i18n.t('update.download'), onClick: () => void openExternalUrl(offer.url) },
  });
}

export function useShellStartup(ready: boolean, modelCheckDone: boolean): void {
  const isLoaded = useSettingsStore((state) => state.isLoaded);
  const uiLanguage = useSettingsStore((state) => state.uiLanguage);
  const onboardingCompleted = useSettingsStore((state) => state.onboardingCompleted);

  const [offer, setOffer] = useState<UpdateOffer | null>(null);
  const [updateCheckDone, setUpdateCheckDone] = useState(false);
  // Each is set when its work starts, so a re-render never starts it twice.
  const once = useRef({ updateCheck: false, offerShown: false, nudge: false });

  useEffect(() => {
    if (!ready) return;
    void useSettingsStore.getState().loadSettings();
    void useProjectStore.getState().loadProjects();
  }, [ready]);

  useEffect(() => {
    if (!ready || !isLoaded || once.current.updateCheck) return;
    once.current.updateCheck = true;
    void findUpdateOffer(uiLanguage, { isDesktop, checkNativeUpdate, checkForUpdate, getAppVersion })
      .catch(() => null)
      .then((found) => {
        if (found) setOffer(found);
        setUpdateCheckDone(true);
      });
  }, [ready, isLoaded, uiLanguage]);

  useEffect(() => {
    if (!offer || !ready || !modelCheckDone || !isLoaded || once.current.offerShown) return;
    once.current.offerShown = true;
    showUpdateOffer(offer);
  }, [offer, ready, modelCheckDone, isLoaded]);

  useEffect(() => {
    if (!ready || !modelCheckDone || !isLoaded || !onboardingCompleted || !updateCheckDone || once.current.nudge) return;
    once.current.nudge = true;
    const settings = useSettingsStore.getState();
    void chooseNudge(
      {
        hasUpdateOffer: offer !== null,
        desktop: isDesktop(),
        keyBackupDone: settings.keyBackupDone,
        crashReportingAvailable: settings.crashReportingAvailable,
        crashReportingEnabled: settings.crashReportingEnabled,
        crashHintShown: settings.crashHintShown,
      },
      () => api.security.status(),
    ).then(showNudge);
  }, [ready, modelCheckDone, isLoaded, onboardingCompleted, updateCheckDone, offer]);
}
