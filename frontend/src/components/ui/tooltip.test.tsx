import { act, fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installMenuEnvironment, renderWithTooltips } from '../../test-support/menuTestKit';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from './dropdown-menu';
import { Tooltip } from './tooltip';

function MenuWithTooltip() {
  return (
    <DropdownMenu>
      <Tooltip content="Types">
        <DropdownMenuTrigger asChild>
          <button type="button">Open</button>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent>
        <DropdownMenuItem>First row</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

const tooltipShown = () => screen.queryByRole('tooltip') !== null;

beforeEach(() => {
  installMenuEnvironment();
});

describe('a tooltip on the trigger of a drop-down menu', () => {
  it('closes when the menu opens from the keyboard, and stays closed while it is open', () => {
    renderWithTooltips(<MenuWithTooltip />);
    const trigger = screen.getByRole('button', { name: 'Open' });
    act(() => trigger.focus());
    expect(tooltipShown()).toBe(true);
    fireEvent.keyDown(trigger, { key: 'Enter' });
    expect(screen.getByRole('menu')).toBeTruthy();
    expect(tooltipShown()).toBe(false);
  });

  it('does not open over the menu when its delay runs out after the menu opened', () => {
    vi.useFakeTimers();
    try {
      renderWithTooltips(<MenuWithTooltip />);
      const trigger = screen.getByRole('button', { name: 'Open' });
      // The pointer comes to rest on the trigger (the tooltip waits for its delay), then presses it.
      fireEvent.pointerMove(trigger, { pointerType: 'mouse' });
      fireEvent.pointerDown(trigger, { button: 0, ctrlKey: false, pointerType: 'mouse' });
      expect(screen.getByRole('menu')).toBeTruthy();
      act(() => vi.advanceTimersByTime(2000));
      expect(tooltipShown()).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });
});
