// The name a new project gets: the default name while no project has it, else
// that name numbered from 2, so that every project in the switcher (and in the
// safeguard that asks for a project's name) can be told apart.

/** The default name, or the default name with the lowest number from 2 that no project has yet. */
export function nextProjectName(base: string, takenNames: readonly string[]): string {
  const taken = new Set(takenNames.map((name) => name.trim().toLocaleLowerCase()));
  if (!taken.has(base.toLocaleLowerCase())) return base;
  for (let number = 2; ; number += 1) {
    const name = `${base} ${number}`;
    if (!taken.has(name.toLocaleLowerCase())) return name;
  }
}
