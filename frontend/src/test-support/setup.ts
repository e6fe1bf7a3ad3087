import { cleanup } from '@testing-library/react';
import { toast } from 'sonner';
import { afterEach } from 'vitest';

afterEach(() => {
  cleanup();
  // The toast list outlives the page's modules; a test must not see another's toasts.
  toast.dismiss();
  window.localStorage.clear();
  document.documentElement.className = '';
});
