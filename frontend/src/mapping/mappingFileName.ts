/** The project name (or id when the name is empty) with each run of "/", "\" or ":" made one "_". */
export function safeProjectFileStem(projectName: string, projectId: string): string {
  return (projectName || projectId).replace(/[/\\:]+/g, '_');
}

export const mappingFileName = (projectName: string, projectId: string, format: 'json' | 'csv') =>
  `${safeProjectFileStem(projectName, projectId)}_mapping.${format}`;
