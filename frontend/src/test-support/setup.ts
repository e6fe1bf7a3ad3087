import { cleanup, configure } from '@testing-library/react';
import { toast } from 'sonner';
import { afterEach } from 'vitest';

// A view that loads lazily can take more than the library's default second to
// appear on a busy or small machine; a missing element still fails, only later.
configure({ asyncUtilTimeout: 5_000 });

afterEach(() => {
  cleanup();
  // The toast list outlives the page's modules; a test must not see another's toasts.
  toast.dismiss();
  // Files that need no page run without one.
  if (typeof window === 'undefined') return;
  window.localStorage.clear();
  document.documentElement.className = '';
});
