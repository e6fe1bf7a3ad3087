// The built-in presets: detection defaults for common kinds of documents,
// without rules.

export interface Preset {
  id: string;
  piiTypes: readonly string[];
  threshold: number;
  language: string;
  depth: string;
  publicAuthoritiesArePii: boolean;
}

/** The select value of a setup that equals nothing saved. */
export const CUSTOM_SETUP_ID = '__custom__';
/** A preset's select value is this prefix followed by its id. */
export const PRESET_ID_PREFIX = 'preset:';

const preset = (id: string, piiTypes: readonly string[]): Preset => ({
  id,
  piiTypes,
  threshold: 0.5,
  language: 'both',
  depth: 'thorough',
  publicAuthoritiesArePii: false,
});

/** The presets in display order. */
export const PRESETS: readonly Preset[] = [
  preset('legal', [
    'PERSON', 'ORGANIZATION', 'ADDRESS', 'LOCATION', 'DATE', 'EMAIL', 'PHONE', 'IBAN', 'BANK_ACCOUNT', 'TAX_ID',
    'VAT_ID', 'COMPANY_REG', 'ID_CARD', 'URL', 'CASE_NUMBER', 'LICENSE_PLATE', 'VIN', 'MONETARY_VALUE', 'OTHER',
  ]),
  preset('medical', ['PERSON', 'ADDRESS', 'LOCATION', 'DATE', 'PHONE', 'EMAIL', 'SSN', 'ID_CARD', 'ORGANIZATION', 'OTHER']),
  preset('hr', [
    'PERSON', 'EMAIL', 'PHONE', 'ADDRESS', 'DATE', 'TAX_ID', 'SSN', 'IBAN', 'BANK_ACCOUNT', 'ID_CARD', 'ORGANIZATION',
    'LOCATION', 'MONETARY_VALUE', 'OTHER',
  ]),
  preset('financial', [
    'PERSON', 'ORGANIZATION', 'IBAN', 'BANK_ACCOUNT', 'CREDIT_CARD', 'TAX_ID', 'VAT_ID', 'COMPANY_REG', 'ADDRESS',
    'EMAIL', 'PHONE', 'DATE', 'ID_CARD', 'MONETARY_VALUE', 'OTHER',
  ]),
];

/** The translation key of a preset's name. */
export const presetNameKey = (id: string) => `presets.${id}.name`;

/** The preset a select value names, or null. */
export function presetOfValue(value: string): Preset | null {
  if (!value.startsWith(PRESET_ID_PREFIX)) return null;
  const id = value.slice(PRESET_ID_PREFIX.length);
  return PRESETS.find((candidate) => candidate.id === id) ?? null;
}
