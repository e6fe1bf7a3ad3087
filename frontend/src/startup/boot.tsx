import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BackendStartupScreen } from '../components/startup/BackendStartupScreen';
import { useThemeStore } from '../stores/themeStore';

/** The page's start-up sequence; runs once when the entry module is evaluated. */
export function boot(): void {
  useThemeStore.getState().init();

  const container = document.getElementById('root');
  if (!container) throw new Error('the page has no element with the id "root"');

  createRoot(container).render(
    <StrictMode>
      <BackendStartupScreen state="starting" />
    </StrictMode>,
  );
}
