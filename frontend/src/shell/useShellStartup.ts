// What the shell starts once the backend is ready: the saved settings and
// projects, the update check with its offer, the one nudge of the page, and
// the guided tour when it is due.
import { useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { i18n } from '../i18n/i18n';
import { checkForUpdate, checkNativeUpdate, getAppVersion } from '../platform/updates';
import { isDesktop } from '../platform/hostChannel';
import { openExternalUrl } from '../platform/desktopServices';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { useSettingsStore } from '../stores/settingsStore';
import { adoptSavedTheme } from '../theme/chooseTheme';
import { useTourStore } from '../stores/tourStore';
import { shouldAutostartTour, storedTourMarker } from '../tour/autostart';
import { resumeInterruptedTour } from '../tour/tourWorld';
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
  const onboardingTourVersion = useSettingsStore((state) => state.onboardingTourVersion);
  const projectsLoadedOnce = useProjectStore((state) => state.initialLoadSucceeded);
  const keyRecoveryNeeded = useProjectStore((state) => state.keyRecoveryNeeded);
  const documentStatus = useDocumentStore((state) => state.status);
  const tourRunning = useTourStore((state) => state.running);

  const [offer, setOffer] = useState<UpdateOffer | null>(null);
  const [updateCheckDone, setUpdateCheckDone] = useState(false);
  // Each is set when its work starts, so a re-render never starts it twice.
  const once = useRef({ updateCheck: false, offerShown: false, nudge: false, tour: false, saved: false });

  useEffect(() => {
    if (!ready) return;
    void useSettingsStore.getState().loadSettings();
    void useProjectStore.getState().loadProjects();
  }, [ready]);

  useEffect(() => {
    if (!isLoaded || once.current.saved) return;
    once.current.saved = true;
    // What the settings keep for the next start: the colour theme (a page
    // served without it takes it now) and, when an earlier page was left in
    // the middle of a tour, the way back to where that tour began.
    adoptSavedTheme(useSettingsStore.getState().uiTheme);
    resumeInterruptedTour();
  }, [isLoaded]);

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
    if (!offer || !ready || !modelCheckDone || !isLoaded || tourRunning || once.current.offerShown) return;
    once.current.offerShown = true;
    showUpdateOffer(offer);
  }, [offer, ready, modelCheckDone, isLoaded, tourRunning]);

  useEffect(() => {
    if (!ready || !modelCheckDone || !isLoaded || !onboardingCompleted || !updateCheckDone || tourRunning || once.current.nudge) return;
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
  }, [ready, modelCheckDone, isLoaded, onboardingCompleted, updateCheckDone, offer, tourRunning]);

  useEffect(() => {
    if (once.current.tour) return;
    const due = shouldAutostartTour({
      backendReady: ready,
      settingsLoaded: isLoaded,
      modelCheckDone,
      projectsLoadedOnce,
      keyRecoveryNeeded,
      // Read now: a way back taken in this same render may have opened a document.
      documentStatus: useDocumentStore.getState().status,
      marker: isDesktop() ? onboardingTourVersion : storedTourMarker(),
    });
    if (!due) return;
    once.current.tour = true;
    useTourStore.getState().start();
  }, [ready, isLoaded, modelCheckDone, projectsLoadedOnce, keyRecoveryNeeded, documentStatus, onboardingTourVersion]);
}
