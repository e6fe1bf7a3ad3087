import { cleanup } from '@testing-library/react';
import { toast } from 'sonner';
import { afterEach } from 'vitest';

afterEach(() => {
  cleanup();
  // The toast list outlives the page's modules; a test must not see another's toasts.
  toast.dismiss();
  // Files that need no page run without one.
  if (typeof window === 'undefined') return;
  window.localStorage.clear();
  document.documentElement.className = '';
});
