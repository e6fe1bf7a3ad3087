import { act, fireEvent, render, screen } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../i18n/i18n';
import { installFakeHost, refusing } from '../test-support/fakeHost';
import { CLAUDE_CODE_COMMAND, IntegrationsSection } from './IntegrationsSection';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), dismiss: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
const toggle = () => screen.getByRole('switch', { name: 'Allow local AI integrations' }) as HTMLButtonElement;
const ON_RUNNING = { enabled: true, running: true };
const OFF = { enabled: false, running: false };

/** A host answer the test releases when it wants. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

beforeEach(async () => {
  await i18n.changeLanguage('en');
});

describe('the section outside the desktop host', () => {
  it('renders nothing', () => {
    const { container } = render(<IntegrationsSection />);
    expect(container.innerHTML).toBe('');
  });
});

describe('what the section shows for a status', () => {
  const cases = [
    { name: 'on and running', answer: ON_RUNNING, checked: true, usable: true, running: true, aids: true },
    { name: 'on but not running', answer: { enabled: true, running: false }, checked: true, usable: true, running: false, aids: true },
    { name: 'off while the broker still runs', answer: { enabled: false, running: true }, checked: false, usable: true, running: false, aids: false },
    { name: 'off', answer: OFF, checked: false, usable: true, running: false, aids: false },
    { name: 'no status (the request failed)', answer: undefined, checked: false, usable: false, running: false, aids: false },
  ];
  it.each(cases)('$name', async ({ answer, checked, usable, running, aids }) => {
    const host = installFakeHost(answer === undefined ? refusing('get_integration_status') : { get_integration_status: answer });
    render(<IntegrationsSection />);
    await settle();
    expect(host.callsOf('get_integration_status')).toHaveLength(1);
    expect(toggle().getAttribute('aria-checked')).toBe(String(checked));
    expect(toggle().disabled).toBe(!usable);
    expect(screen.queryByText(checked ? /^Enabled\./ : /^Disabled\./)).not.toBeNull();
    expect(screen.queryByText('The local integration service is running.') !== null).toBe(running);
    expect(screen.queryByRole('button', { name: 'Install for Claude Desktop' }) !== null).toBe(aids);
    expect(screen.queryByText(CLAUDE_CODE_COMMAND) !== null).toBe(aids);
    expect(screen.getByText(/only on this machine and only while enabled/)).toBeTruthy();
  });
});

describe('switching', () => {
  it('is disabled while the request runs and shows the status the host answers', async () => {
    const answer = deferred<unknown>();
    const host = installFakeHost({ get_integration_status: OFF, set_integration_enabled: () => answer.promise });
    render(<IntegrationsSection />);
    await settle();
    fireEvent.click(toggle());
    await settle();
    expect(host.callsOf('set_integration_enabled')).toEqual([{ enabled: true }]);
    expect(toggle().disabled).toBe(true);
    expect(toggle().getAttribute('aria-checked')).toBe('false');
    answer.resolve(ON_RUNNING);
    await settle();
    expect(toggle().disabled).toBe(false);
    expect(toggle().getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText('The local integration service is running.')).toBeTruthy();
  });

  it.each([
    { name: 'switching on', start: OFF, asks: true },
    { name: 'switching off', start: ON_RUNNING, asks: false },
  ])('a refused $name keeps the old position and shows the error, not the host text', async ({ start, asks }) => {
    const host = installFakeHost({
      get_integration_status: start,
      set_integration_enabled: () => {
        throw 'OS credential store error: locked';
      },
    });
    render(<IntegrationsSection />);
    await settle();
    fireEvent.click(toggle());
    await settle();
    expect(host.callsOf('set_integration_enabled')).toEqual([{ enabled: asks }]);
    expect(toggle().getAttribute('aria-checked')).toBe(String(start.enabled));
    expect(toggle().disabled).toBe(false);
    expect(toasts.error).toHaveBeenCalledWith('The setting could not be changed. Please try again.');
    expect(toasts.error).toHaveBeenCalledTimes(1);
  });
});

describe('the aids shown while on', () => {
  it.each([
    { name: 'a missing bundle', handler: refusing('install_claude_extension'), toast: true },
    { name: 'a launched package', handler: { install_claude_extension: null }, toast: false },
  ])('the install button after $name', async ({ handler, toast }) => {
    const host = installFakeHost({ get_integration_status: ON_RUNNING, ...handler });
    render(<IntegrationsSection />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Install for Claude Desktop' }));
    await settle();
    expect(host.callsOf('install_claude_extension')).toHaveLength(1);
    expect(toasts.error.mock.calls).toEqual(toast ? [['The Claude Desktop extension is not included in this build.']] : []);
  });

  it('copies the command unchanged and says so for two seconds', async () => {
    const host = installFakeHost({ get_integration_status: ON_RUNNING, write_clipboard_text: null });
    render(<IntegrationsSection />);
    await settle();
    vi.useFakeTimers();
    try {
      fireEvent.click(screen.getByRole('button', { name: 'Copy command' }));
      await act(async () => vi.advanceTimersByTimeAsync(0));
      expect(host.callsOf('write_clipboard_text')).toEqual([{ text: 'claude mcp add veskor -- npx -y @veskor/mcp' }]);
      expect(screen.getByRole('button', { name: 'Copied' })).toBeTruthy();
      await act(async () => vi.advanceTimersByTimeAsync(1_999));
      expect(screen.queryByRole('button', { name: 'Copied' })).not.toBeNull();
      await act(async () => vi.advanceTimersByTimeAsync(1));
      expect(screen.getByRole('button', { name: 'Copy command' })).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });

  it('shows no copied state when the copy fails', async () => {
    installFakeHost({ get_integration_status: ON_RUNNING, ...refusing('write_clipboard_text') });
    render(<IntegrationsSection />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Copy command' }));
    await settle();
    expect(screen.queryByRole('button', { name: 'Copied' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Copy command' })).toBeTruthy();
  });
});
