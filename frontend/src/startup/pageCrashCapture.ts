// The page's one crash capture, reporting through the settings and the API client.
import { api } from '../api/backendApi';
import { useSettingsStore } from '../stores/settingsStore';
import { createCrashCapture } from './crashCapture';

export const pageCrashCapture = createCrashCapture({
  consent: () => {
    const settings = useSettingsStore.getState();
    return settings.isLoaded
      ? { available: settings.crashReportingAvailable, enabled: settings.crashReportingEnabled }
      : null;
  },
  onSettingsChange: (listener) => useSettingsStore.subscribe(listener),
  send: (report) => api.crashReports.enqueue(report),
  page: () => ({ protocol: window.location.protocol, host: window.location.host }),
});
