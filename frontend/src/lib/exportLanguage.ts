/** The language word of every export the backend makes: "de" for a German interface, else "en". */
export function exportLanguage(language: string | null | undefined): 'de' | 'en' {
  return (language ?? '').toLowerCase().startsWith('de') ? 'de' : 'en';
}
