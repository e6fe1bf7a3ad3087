// Text on marks and buttons stays readable (WCAG AA, 4.5:1) in both themes,
// computed from the colours the stylesheets declare.
import { describe, expect, it } from 'vitest';
import { render, screen } from '@testing-library/react';
import { buttonVariants } from '../components/ui/button';
import { Select, SelectItem } from '../components/ui/select';
import { ALL_PII_TYPES, PII_TYPE_COLORS } from '../detection/piiTypes';
import { MESSAGE_TEXT } from '../lib/messageColours';
import { contrast, over, paintedMark, token, utilityColour, type MarkState, type Rgba, type Theme } from '../test-support/themeContrast';
import { installMenuEnvironment, openList } from '../test-support/menuTestKit';

const AA = 4.5;
const THEMES: Theme[] = ['light', 'dark'];

const MARK_STATES: [string, MarkState][] = [
  ['to review', { status: 'pending' }],
  ['confirmed', { status: 'confirmed' }],
  ['rejected', { status: 'rejected' }],
  ['to review, below the threshold', { status: 'pending', belowThreshold: true }],
  ['confirmed, below the threshold', { status: 'confirmed', belowThreshold: true }],
  ['rejected, below the threshold', { status: 'rejected', belowThreshold: true }],
  ['of a switched-off type', { status: 'pending', typeHidden: true }],
];

const ratio = (n: number) => Math.round(n * 100) / 100;

describe('contrast of the marks', () => {
  it.each(THEMES)('every type in every state keeps its text at AA in the %s theme', (theme) => {
    const failing: string[] = [];
    for (const type of ALL_PII_TYPES) {
      for (const [name, state] of MARK_STATES) {
        const { text, background } = paintedMark(PII_TYPE_COLORS[type], state, theme);
        const value = contrast(text, background);
        if (value < AA) failing.push(`${type} ${name}: ${ratio(value)}`);
      }
    }
    expect(failing).toEqual([]);
  });

  it.each(THEMES)('a mark to review keeps its faint fill and a confirmed one its full fill in the %s theme', (theme) => {
    const page = token('background', theme);
    for (const type of ALL_PII_TYPES) {
      const fill = utilityColour(PII_TYPE_COLORS[type].bg, 'bg', theme)!;
      const faint = over({ ...fill, a: fill.a * 0.4 }, page);
      const full = over(fill, page);
      const pending = paintedMark(PII_TYPE_COLORS[type], { status: 'pending' }, theme).background;
      const confirmed = paintedMark(PII_TYPE_COLORS[type], { status: 'confirmed' }, theme).background;
      for (const channel of ['r', 'g', 'b'] as const) {
        expect(pending[channel]).toBeCloseTo(faint[channel], 3);
        expect(confirmed[channel]).toBeCloseTo(full[channel], 3);
      }
    }
  });
});

describe('contrast of the buttons', () => {
  it.each(THEMES)('every button variant and the secondary colours keep their text at AA in the %s theme', (theme) => {
    const page = token('background', theme);
    const pairs: [string, string][] = [
      ...Object.entries(buttonVariants),
      ['secondary colours', 'bg-secondary text-secondary-foreground'],
    ];
    const failing: string[] = [];
    for (const [name, classes] of pairs) {
      const background = over(utilityColour(classes, 'bg', theme) ?? page, page);
      const text = utilityColour(classes, 'text', theme) ?? token('foreground', theme);
      const value = contrast(text, background);
      if (value < AA) failing.push(`${name}: ${ratio(value)}`);
    }
    expect(failing).toEqual([]);
  });
});

describe('contrast of messages and drop-downs', () => {
  it.each(THEMES)('every message colour keeps its text at AA on the page and on a muted strip in the %s theme', (theme) => {
    const failing: string[] = [];
    for (const [name, classes] of Object.entries(MESSAGE_TEXT)) {
      const text = utilityColour(classes, 'text', theme)!;
      for (const ground of ['background', 'muted'] as const) {
        const value = contrast(text, token(ground, theme));
        if (value < AA) failing.push(`${name} on ${ground}: ${ratio(value)}`);
      }
    }
    expect(failing).toEqual([]);
  });

  it.each(THEMES)('a drop-down draws its control and every row of its list at AA in the %s theme', (theme) => {
    installMenuEnvironment();
    render(
      <Select aria-label="choice" value="one" onValueChange={() => {}}>
        <SelectItem value="one">one</SelectItem>
        <SelectItem value="two">two</SelectItem>
        <SelectItem value="off" disabled>
          off
        </SelectItem>
      </Select>,
    );
    const trigger = screen.getByRole('combobox');
    // Drawn by the page, not natively: the engine would draw a native list in its own colours.
    expect(trigger.tagName).toBe('BUTTON');
    const list = openList(trigger);
    const page = token('background', theme);
    // A row in a state takes the classes under that state's variant over the list's own.
    const inState = (classes: string, state: string) =>
      classes
        .split(/\s+/)
        .filter((cls) => cls.startsWith(`data-[${state}]:`))
        .map((cls) => cls.slice(`data-[${state}]:`.length))
        .join(' ');
    const drawn = (classes: string, under: { text: ReturnType<typeof token>; ground: ReturnType<typeof token> }) => ({
      ground: over(utilityColour(classes, 'bg', theme) ?? under.ground, under.ground),
      text: utilityColour(classes, 'text', theme) ?? under.text,
    });
    const control = drawn(trigger.className, { ground: page, text: token('foreground', theme) });
    const listColours = drawn(list.className, { ground: page, text: token('foreground', theme) });
    const row = list.querySelector('[role="option"]')!.className;
    const parts = {
      control,
      'a row': listColours,
      'the chosen row': listColours,
      'the row under the pointer': drawn(inState(row, 'highlighted'), listColours),
      'a row that cannot be chosen': drawn(inState(row, 'disabled'), listColours),
    };
    const failing = Object.entries(parts)
      .map(([name, { text, ground }]) => [name, ratio(contrast(text, ground))] as const)
      .filter(([, value]) => value < AA);
    expect(failing).toEqual([]);
    // The chosen row is told by its check mark, not by colours of its own.
    expect(inState(row, 'state=checked')).toBe('');
  });
});

describe('contrast of the focus indicator', () => {
  const NON_TEXT = 3;
  it.each(THEMES)('the ring keeps 3:1 against every ground it is drawn on and every button fill in the %s theme', (theme) => {
    const ring = token('ring', theme);
    const page = token('background', theme);
    // Outside a control the ring lies on the page, a card, a popover or a
    // muted strip; inside a row it lies on the row's highlight.
    const grounds: [string, Rgba][] = (['background', 'card', 'popover', 'muted', 'accent'] as const).map((name) => [
      name,
      token(name, theme),
    ]);
    const fills: [string, Rgba][] = Object.entries(buttonVariants).map(([name, classes]) => [
      `${name} button`,
      over(utilityColour(classes, 'bg', theme) ?? page, page),
    ]);
    const failing = [...grounds, ...fills]
      .map(([name, ground]) => [name, ratio(contrast(ring, ground))] as const)
      .filter(([, value]) => value < NON_TEXT);
    expect(failing).toEqual([]);
  });
});
