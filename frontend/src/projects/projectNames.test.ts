import { describe, expect, it } from 'vitest';
import { nextProjectName } from './projectNames';

describe('the name of a new project', () => {
  it.each([
    { base: 'Default Project', taken: [], name: 'Default Project' },
    { base: 'Default Project', taken: ['Default Project'], name: 'Default Project 2' },
    { base: 'Default Project', taken: ['Default Project', 'Default Project 2'], name: 'Default Project 3' },
    // A gap left by a deleted project is filled first.
    { base: 'Default Project', taken: ['Default Project', 'Default Project 3'], name: 'Default Project 2' },
    // Names differing only in case or blanks at the edges are the same to the reader.
    { base: 'Default Project', taken: ['default project ', 'DEFAULT PROJECT 2'], name: 'Default Project 3' },
    // The built-in project keeps its English name in a German interface.
    { base: 'Standardprojekt', taken: ['Default Project'], name: 'Standardprojekt' },
    { base: 'Standardprojekt', taken: ['Default Project', 'Standardprojekt'], name: 'Standardprojekt 2' },
    { base: 'Default Project', taken: ['Mandant Müller', 'Default Project 2'], name: 'Default Project' },
  ])('$taken → $name', ({ base, taken, name }) => {
    expect(nextProjectName(base, taken)).toBe(name);
  });
});
