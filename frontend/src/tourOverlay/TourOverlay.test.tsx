import { act, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../i18n/i18n';
import { useTourStore } from '../stores/tourStore';
import { installFakeApi } from '../test-support/fakeApi';
import { TOUR_STEPS } from '../tour/tourSteps';
import { TourOverlay } from './TourOverlay';

const tour = () => useTourStore.getState();
const indexOf = (id: string) => TOUR_STEPS.findIndex((step) => step.id === id);
const key = (name: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(document.activeElement ?? document.body, { key: name, ...init });
const card = () => document.querySelector<HTMLElement>('[data-tour-card]');
const buttonNames = () => [...(card()?.querySelectorAll('button') ?? [])].map((button) => button.textContent);

function renderOverlay() {
  render(
    <I18nextProvider i18n={i18n}>
      <TourOverlay />
    </I18nextProvider>,
  );
}

async function goTo(id: string) {
  await act(async () => {
    useTourStore.setState({ index: indexOf(id) });
  });
}

beforeEach(async () => {
  installFakeApi();
  window.localStorage.clear();
  await i18n.changeLanguage('en');
  act(() => tour().finish());
});

afterEach(() => {
  act(() => tour().finish());
  document.body.innerHTML = '';
});

describe('the tour card', () => {
  it('draws nothing while no tour runs', () => {
    renderOverlay();
    expect(card()).toBeNull();
  });

  it.each([
    // step, buttons (Skip section only in chapters of several steps that are not the last)
    ['welcome', ['Skip tour', 'Next']],
    ['sources', ['Skip tour', 'Skip section', 'Back', 'Next']],
    ['detect', ['Skip tour', 'Back', 'Run detection']],
    ['anonymize', ['Skip tour', 'Skip section', 'Back', 'Anonymize']],
    ['rules', ['Skip tour', 'Skip section', 'Back', 'Next']],
    ['finish', ['Skip tour', 'Back', 'Finish']],
  ])('at %s shows the buttons %j', async (id, buttons) => {
    renderOverlay();
    act(() => tour().start());
    await goTo(id);
    expect(buttonNames().filter((name) => name !== 'View larger')).toEqual(buttons);
    expect(screen.getByText(`Step ${indexOf(id) + 1} of 18`)).toBeTruthy();
  });

  it('is a modal dialog named by its title that takes the focus on each step', async () => {
    renderOverlay();
    act(() => tour().start());
    expect(screen.getByRole('dialog', { name: 'Welcome to Veskor' })).toBe(card());
    await goTo('projects');
    expect(document.activeElement).toBe(card());
  });
});

describe('the keyboard during the tour', () => {
  it('ArrowRight goes on, ArrowLeft back, Escape ends the tour and stores it as done', async () => {
    renderOverlay();
    act(() => tour().start());
    act(() => key('ArrowRight'));
    expect(tour().index).toBe(1);
    act(() => key('ArrowLeft'));
    expect(tour().index).toBe(0);
    act(() => key('Escape'));
    expect(tour().running).toBe(false);
    expect(card()).toBeNull();
    expect(window.localStorage.getItem('veskor_tour_version')).toBe('2');
  });

  it('ArrowRight on an action step runs it; the arrows do nothing while it plays', async () => {
    vi.useFakeTimers();
    try {
      renderOverlay();
      act(() => tour().start());
      await goTo('detect');
      act(() => key('ArrowRight'));
      expect(tour()).toMatchObject({ busy: true, index: indexOf('detect') });
      expect(screen.getByText('Working')).toBeTruthy();
      act(() => key('ArrowRight'));
      act(() => key('ArrowLeft'));
      expect(tour().index).toBe(indexOf('detect'));
      await act(() => vi.advanceTimersByTimeAsync(2000));
      expect(tour()).toMatchObject({ busy: false, index: indexOf('highlights') });
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    // focused button, shift, then focused
    ['Next', false, 'Skip tour'],
    ['Skip tour', true, 'Next'],
    ['Skip tour', false, 'Skip section'],
    ['Back', true, 'Skip section'],
  ])('Tab from %s (shift %s) goes to %s inside the card', async (from, shift, to) => {
    renderOverlay();
    act(() => tour().start());
    await goTo('sources');
    screen.getByRole('button', { name: from }).focus();
    act(() => key('Tab', { shiftKey: shift }));
    expect(document.activeElement?.textContent).toBe(to);
  });

  it('focus returns to what had it before the tour', async () => {
    const before = document.createElement('button');
    document.body.append(before);
    before.focus();
    renderOverlay();
    act(() => tour().start());
    expect(document.activeElement).not.toBe(before);
    act(() => tour().finish());
    expect(document.activeElement).toBe(before);
  });
});

describe('the before/after illustration', () => {
  it('arrow keys on the slider move the divider by 5 and leave the tour where it is', async () => {
    renderOverlay();
    act(() => tour().start());
    await goTo('export');
    const slider = screen.getByRole('slider', { name: 'Drag to compare the two states' });
    slider.focus();
    // The first key stops the sweep where it stands; from there each key moves by 5.
    act(() => key('ArrowRight'));
    const touched = Number(slider.getAttribute('aria-valuenow'));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    act(() => key('ArrowRight'));
    expect(Number(slider.getAttribute('aria-valuenow'))).toBe(touched + 5);
    act(() => key('ArrowLeft'));
    act(() => key('ArrowLeft'));
    expect(Number(slider.getAttribute('aria-valuenow'))).toBe(touched - 5);
    expect(tour().index).toBe(indexOf('export'));
    expect(screen.getAllByRole('img').map((image) => image.getAttribute('alt'))).toEqual(['Anonymized', 'Original']);
  });

  it('the lightbox keeps Tab inside; Escape closes it first, then ends the tour', async () => {
    renderOverlay();
    act(() => tour().start());
    await goTo('restore');
    fireEvent.click(screen.getByRole('button', { name: 'View larger' }));
    const lightbox = screen.getByRole('dialog', { name: 'View larger' });
    expect(lightbox.getAttribute('data-tour-trap')).toBe('lightbox');
    const inside = [lightbox.querySelector('[role="slider"]'), screen.getByRole('button', { name: 'Close' })];
    act(() => key('Tab'));
    expect(document.activeElement).toBe(inside[0]);
    act(() => key('Tab'));
    expect(document.activeElement).toBe(inside[1]);
    act(() => key('Tab'));
    expect(document.activeElement).toBe(inside[0]);
    act(() => key('Escape'));
    expect(screen.queryByRole('dialog', { name: 'View larger' })).toBeNull();
    expect(tour().running).toBe(true);
    act(() => key('Escape'));
    expect(tour().running).toBe(false);
  });

  it('a click on the lightbox slider keeps it open, one on the backdrop closes it', async () => {
    renderOverlay();
    act(() => tour().start());
    await goTo('export');
    fireEvent.click(screen.getByRole('button', { name: 'View larger' }));
    const lightbox = screen.getByRole('dialog', { name: 'View larger' });
    fireEvent.click(lightbox.querySelector('[role="slider"]') as HTMLElement);
    expect(screen.getByRole('dialog', { name: 'View larger' })).toBeTruthy();
    fireEvent.click(lightbox.parentElement as HTMLElement);
    expect(screen.queryByRole('dialog', { name: 'View larger' })).toBeNull();
  });
});

describe('following the anchor', () => {
  it('centres the card until the anchor is drawn, then moves beside it within one poll', async () => {
    vi.useFakeTimers();
    try {
      renderOverlay();
      act(() => tour().start());
      await goTo('projects');
      const centredTop = card()?.style.top;
      const anchor = document.createElement('div');
      anchor.dataset.tour = 'project-switcher';
      anchor.getBoundingClientRect = () => ({ top: 20, left: 300, width: 120, height: 30, right: 420, bottom: 50, x: 300, y: 20, toJSON: () => '' });
      document.body.append(anchor);
      await act(() => vi.advanceTimersByTimeAsync(150));
      // Below the spotlight: 20 - 6 + 30 + 12 + 14.
      expect(card()?.style.top).toBe('70px');
      expect(card()?.style.top).not.toBe(centredTop);
    } finally {
      vi.useRealTimers();
    }
  });
});
