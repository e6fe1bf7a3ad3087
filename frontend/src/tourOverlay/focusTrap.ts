// Keeps Tab and Shift+Tab inside a container: the tour's card or its lightbox.

export const FOCUSABLE_SELECTOR =
  'button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

function isShown(element: HTMLElement): boolean {
  if (element.hidden || element.hasAttribute('disabled')) return false;
  if (element.getAttribute('aria-hidden') === 'true') return false;
  return element.style.display !== 'none' && element.style.visibility !== 'hidden';
}

export const focusableIn = (container: HTMLElement): HTMLElement[] =>
  [...container.querySelectorAll<HTMLElement>(FOCUSABLE_SELECTOR)].filter(isShown);

/**
 * The element Tab (or Shift+Tab) moves to: the first (last) from outside the
 * list, wrapping at its ends; the container itself when nothing in it takes focus.
 */
export function nextFocusTarget(container: HTMLElement, active: Element | null, backwards: boolean): HTMLElement {
  const elements = focusableIn(container);
  if (elements.length === 0) return container;
  const at = active ? elements.indexOf(active as HTMLElement) : -1;
  if (at < 0) return backwards ? elements[elements.length - 1] : elements[0];
  const next = backwards ? at - 1 : at + 1;
  return elements[(next + elements.length) % elements.length];
}
