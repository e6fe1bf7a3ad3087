// Rendering and drop-down menu helpers for tests of components with menus and tooltips.
import { fireEvent, render, screen } from '@testing-library/react';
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
