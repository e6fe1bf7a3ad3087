import { describe, expect, it, vi } from 'vitest';
import { runStartupSequence, type BackendState } from './startupSequence';

function services(desktop: boolean, waitAnswer: Promise<boolean>) {
  const rendered: BackendState[] = [];
  const order: string[] = [];
  let died: () => void = () => undefined;
  return {
    rendered,
    order,
    die: () => died(),
    services: {
      isDesktop: () => desktop,
      establishBackendIdentity: vi.fn(async () => void order.push('identity')),
      installContextMenuGuard: vi.fn(() => void order.push('guard')),
      onBackendDied: vi.fn(async (callback: () => void) => {
        order.push('died subscription');
        died = callback;
        return () => undefined;
      }),
      waitForBackend: vi.fn(() => {
        order.push('wait');
        return waitAnswer;
      }),
      render: (state: BackendState) => {
        order.push(`render ${state}`);
        rendered.push(state);
      },
    },
  };
}

describe('the start-up sequence', () => {
  it('renders ready at once in browser mode and never asks the host', async () => {
    const run = services(false, Promise.resolve(false));
    await runStartupSequence(run.services);
    expect(run.rendered).toEqual(['ready']);
    expect(run.services.installContextMenuGuard).not.toHaveBeenCalled();
    expect(run.services.onBackendDied).not.toHaveBeenCalled();
    expect(run.services.waitForBackend).not.toHaveBeenCalled();
  });

  it.each([
    [true, ['starting', 'ready']],
    [false, ['starting', 'failed']],
  ])('in the host, a wait answering %s renders %j', async (answer, states) => {
    const run = services(true, Promise.resolve(answer));
    await runStartupSequence(run.services);
    expect(run.rendered).toEqual(states);
    expect(run.order).toEqual(['identity', 'guard', 'render starting', 'died subscription', 'wait', `render ${states[1]}`]);
  });

  it('shows a death during the wait, and the wait that settles later replaces it', async () => {
    let settleWait: (ready: boolean) => void = () => undefined;
    const run = services(true, new Promise((resolve) => (settleWait = resolve)));
    const done = runStartupSequence(run.services);
    await vi.waitFor(() => expect(run.services.waitForBackend).toHaveBeenCalled());
    run.die();
    expect(run.rendered).toEqual(['starting', 'died']);
    settleWait(true);
    await done;
    run.die();
    expect(run.rendered).toEqual(['starting', 'died', 'ready', 'died']);
  });
});
