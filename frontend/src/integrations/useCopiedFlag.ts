// Copies a text to the system clipboard and keeps a "just copied" flag for a
// short while afterwards; a failed copy raises no flag.
import { useCallback, useEffect, useRef, useState } from 'react';
import { writeClipboardText } from '../platform/desktopServices';

export const COPIED_FLAG_MS = 2_000;

export function useCopiedFlag(): { copied: boolean; copy: (text: string) => Promise<void> } {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = useCallback(async (text: string) => {
    try {
      await writeClipboardText(text);
    } catch {
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_FLAG_MS);
  }, []);

  return { copied, copy };
}
