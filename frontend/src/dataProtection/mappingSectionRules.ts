// Which project the compliance section shows and what it offers for it.
import type { Project } from '../api/records';

/** The chosen project, else the current one (by id, then as held), else the first; null without projects. */
export function shownProject(projects: Project[], chosenId: string | null, current: Project | null): Project | null {
  if (chosenId) {
    const chosen = projects.find((project) => project.id === chosenId);
    if (chosen) return chosen;
  }
  if (current) return projects.find((project) => project.id === current.id) ?? current;
  return projects[0] ?? null;
}

export type MappingState = 'destroyed' | 'destroyable' | 'nothing';

/** The destroyed state wins only while no new mapping has grown. */
export function mappingState(project: Project): MappingState {
  if (project.mapping_destroyed_at && !project.has_mapping) return 'destroyed';
  return project.has_mapping ? 'destroyable' : 'nothing';
}

/** The typed confirmation matches when, trimmed, it equals the name exactly. */
export function typedNameMatches(typed: string, name: string): boolean {
  return typed.trim() === name;
}
