// Rendering and drop-down menu helpers for tests of components with menus and tooltips.
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ReactElement } from 'react';
import { vi } from 'vitest';
import { TooltipProvider } from '../components/ui/tooltip';

class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

/** What the menus' positioning needs of a browser that jsdom lacks. */
export function installMenuEnvironment(): void {
  vi.stubGlobal('ResizeObserver', NoResizeObserver);
  // The drop-down lists capture the pointer and scroll their chosen row into view.
  for (const name of ['hasPointerCapture', 'releasePointerCapture', 'scrollIntoView'] as const) {
    if (!(name in Element.prototype)) Object.defineProperty(Element.prototype, name, { configurable: true, writable: true, value: () => false });
  }
}

/** Opens the list of a drop-down (the Select control), as the keyboard does, and answers it. */
export function openList(trigger: HTMLElement): HTMLElement {
  act(() => {
    trigger.focus();
    fireEvent.keyDown(trigger, { key: 'Enter' });
  });
  return screen.getByRole('listbox');
}

/** The values of the open list's rows, in their order. */
export function listValues(): string[] {
  return [...screen.getByRole('listbox').querySelectorAll('[role="option"]')].map((row) => row.getAttribute('data-value') ?? '');
}

/** Chooses the row of a value in a drop-down (the Select control), as a user does. */
export function chooseOption(trigger: HTMLElement, value: string): void {
  const list = openList(trigger);
  const row = [...list.querySelectorAll('[role="option"]')].find((option) => option.getAttribute('data-value') === value);
  if (!row) throw new Error(`no row ${value} in the list: ${listValues().join(', ')}`);
  act(() => {
    fireEvent.click(row);
  });
}

export const renderWithTooltips = (element: ReactElement) => render(<TooltipProvider>{element}</TooltipProvider>);

/** Opens the drop-down menu behind a trigger button, as the keyboard does. */
export function openMenu(trigger: HTMLElement): void {
  fireEvent.keyDown(trigger, { key: 'Enter' });
}

/** The texts of the open menu's items, with "---" for each separator. */
export function menuEntries(): string[] {
  const menu = screen.getByRole('menu');
  return [...menu.querySelectorAll('[role^="menuitem"], [role="separator"]')].map((node) =>
    node.getAttribute('role') === 'separator' ? '---' : (node.textContent ?? '').trim(),
  );
}
