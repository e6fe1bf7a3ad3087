// A dialog opened from a control by its state, with no trigger of its own,
// gives the keyboard focus back to that control when it closes (by Escape,
// Cancel, Save or its close control) instead of leaving it on the page body.
import { useRef } from 'react';

export interface OpenerFocusOptions {
  /** Takes the focus when the dialog opens instead of its first control. */
  initialFocus?: { current: HTMLElement | null };
  /** Takes the focus when the dialog closes and the control that opened it is gone (or was none). */
  fallbackFocus?: () => HTMLElement | null;
}

export interface OpenerFocusHandlers {
  onOpenAutoFocus: (event: Event) => void;
  onCloseAutoFocus: (event: Event) => void;
}

const outside = (element: Element | null, event: Event): boolean =>
  element !== null && element !== document.body && !(event.currentTarget instanceof Node && event.currentTarget.contains(element));

/**
 * Handlers for a dialog's content: remember the focused control on opening,
 * focus it again on closing. `open` is the dialog's open state.
 */
export function useOpenerFocus(open: boolean, { initialFocus, fallbackFocus }: OpenerFocusOptions = {}): OpenerFocusHandlers {
  const opener = useRef<Element | null>(null);
  const wasOpen = useRef(false);
  // Read while the opening renders, before a field of the dialog takes the focus on mounting.
  if (open !== wasOpen.current) {
    wasOpen.current = open;
    if (open) opener.current = document.activeElement;
  }
  return {
    // Taken again here, once the dialog keeps the focus inside, when a control outside holds
    // it now (a menu that opened the dialog gives it back to its own trigger as it closes).
    onOpenAutoFocus: (event) => {
      if (outside(document.activeElement, event)) opener.current = document.activeElement;
      if (!initialFocus?.current) return;
      event.preventDefault();
      initialFocus.current.focus();
    },
    // The control that opened the dialog gets the focus back, or, when it went away with the
    // action (or a menu that closed first left the focus on the page itself), the one the caller names.
    onCloseAutoFocus: (event) => {
      event.preventDefault();
      const held = opener.current;
      opener.current = null;
      const back = held instanceof HTMLElement && held !== document.body && held.isConnected ? held : fallbackFocus?.();
      back?.focus();
    },
  };
}
