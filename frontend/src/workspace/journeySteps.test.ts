import { describe, expect, it } from 'vitest';
import { journeyStepStates } from './journeySteps';

describe('journeyStepStates', () => {
  it.each([
    { name: 'nothing yet', held: [false, false, false, false, false], states: 'current upcoming upcoming upcoming upcoming' },
    { name: 'a loaded document only', held: [true, false, false, false, false], states: 'done current upcoming upcoming upcoming' },
    { name: 'detected', held: [true, true, false, false, false], states: 'done done current upcoming upcoming' },
    { name: 'anonymized without a review', held: [true, true, false, true, false], states: 'done done done done current' },
    { name: 'only the round trip', held: [false, false, false, false, true], states: 'done done done done done' },
    { name: 'reviewed but detection not complete', held: [true, false, true, false, false], states: 'done done done current upcoming' },
  ])('$name', ({ held, states }) => {
    expect(journeyStepStates(held).join(' ')).toBe(states);
  });
});
