// The personal-data types, their placeholder labels and their colours.

export const ALL_PII_TYPES = [
  'PERSON',
  'EMAIL',
  'PHONE',
  'IBAN',
  'BANK_ACCOUNT',
  'CREDIT_CARD',
  'TAX_ID',
  'SSN',
  'ID_CARD',
  'IP_ADDRESS',
  'DATE',
  'ADDRESS',
  'ORGANIZATION',
  'LOCATION',
  'URL',
  'CASE_NUMBER',
  'LICENSE_PLATE',
  'VAT_ID',
  'COMPANY_REG',
  'VIN',
  'MONETARY_VALUE',
  'OTHER',
] as const;

export type PiiType = (typeof ALL_PII_TYPES)[number];

const SHORTENED_LABELS: Partial<Record<PiiType, string>> = {
  ID_CARD: 'ID',
  IP_ADDRESS: 'IP',
  ORGANIZATION: 'ORG',
  CASE_NUMBER: 'CASE',
  LICENSE_PLATE: 'PLATE',
  VAT_ID: 'VAT',
};

/** The placeholder label of each type: its code, or a shorter form for six of them. */
export const SHORT_LABELS: Readonly<Record<PiiType, string>> = Object.fromEntries(
  ALL_PII_TYPES.map((type) => [type, SHORTENED_LABELS[type] ?? type]),
) as Record<PiiType, string>;

export interface PiiColorClasses {
  bg: string;
  border: string;
  text: string;
}

// Written out in full so the stylesheet build finds every class.
const family = {
  blue: { bg: 'bg-blue-100 dark:bg-blue-900/40', border: 'border-blue-400 dark:border-blue-500', text: 'text-blue-900 dark:text-blue-200' },
  cyan: { bg: 'bg-cyan-100 dark:bg-cyan-900/40', border: 'border-cyan-400 dark:border-cyan-500', text: 'text-cyan-900 dark:text-cyan-200' },
  teal: { bg: 'bg-teal-100 dark:bg-teal-900/40', border: 'border-teal-400 dark:border-teal-500', text: 'text-teal-900 dark:text-teal-200' },
  emerald: { bg: 'bg-emerald-100 dark:bg-emerald-900/40', border: 'border-emerald-400 dark:border-emerald-500', text: 'text-emerald-900 dark:text-emerald-200' },
  amber: { bg: 'bg-amber-100 dark:bg-amber-900/40', border: 'border-amber-400 dark:border-amber-500', text: 'text-amber-900 dark:text-amber-200' },
  orange: { bg: 'bg-orange-100 dark:bg-orange-900/40', border: 'border-orange-400 dark:border-orange-500', text: 'text-orange-900 dark:text-orange-200' },
  yellow: { bg: 'bg-yellow-100 dark:bg-yellow-900/40', border: 'border-yellow-400 dark:border-yellow-500', text: 'text-yellow-900 dark:text-yellow-200' },
  red: { bg: 'bg-red-100 dark:bg-red-900/40', border: 'border-red-400 dark:border-red-500', text: 'text-red-900 dark:text-red-200' },
  rose: { bg: 'bg-rose-100 dark:bg-rose-900/40', border: 'border-rose-400 dark:border-rose-500', text: 'text-rose-900 dark:text-rose-200' },
  purple: { bg: 'bg-purple-100 dark:bg-purple-900/40', border: 'border-purple-400 dark:border-purple-500', text: 'text-purple-900 dark:text-purple-200' },
  gray: { bg: 'bg-gray-100 dark:bg-gray-900/40', border: 'border-gray-400 dark:border-gray-500', text: 'text-gray-900 dark:text-gray-200' },
  violet: { bg: 'bg-violet-100 dark:bg-violet-900/40', border: 'border-violet-400 dark:border-violet-500', text: 'text-violet-900 dark:text-violet-200' },
  fuchsia: { bg: 'bg-fuchsia-100 dark:bg-fuchsia-900/40', border: 'border-fuchsia-400 dark:border-fuchsia-500', text: 'text-fuchsia-900 dark:text-fuchsia-200' },
  indigo: { bg: 'bg-indigo-100 dark:bg-indigo-900/40', border: 'border-indigo-400 dark:border-indigo-500', text: 'text-indigo-900 dark:text-indigo-200' },
  sky: { bg: 'bg-sky-100 dark:bg-sky-900/40', border: 'border-sky-400 dark:border-sky-500', text: 'text-sky-900 dark:text-sky-200' },
  lime: { bg: 'bg-lime-100 dark:bg-lime-900/40', border: 'border-lime-400 dark:border-lime-500', text: 'text-lime-900 dark:text-lime-200' },
  pink: { bg: 'bg-pink-100 dark:bg-pink-900/40', border: 'border-pink-400 dark:border-pink-500', text: 'text-pink-900 dark:text-pink-200' },
  stone: { bg: 'bg-stone-100 dark:bg-stone-900/40', border: 'border-stone-400 dark:border-stone-500', text: 'text-stone-900 dark:text-stone-200' },
  green: { bg: 'bg-green-100 dark:bg-green-900/40', border: 'border-green-400 dark:border-green-500', text: 'text-green-900 dark:text-green-200' },
  slate: { bg: 'bg-slate-100 dark:bg-slate-900/40', border: 'border-slate-400 dark:border-slate-500', text: 'text-slate-900 dark:text-slate-200' },
} satisfies Record<string, PiiColorClasses>;

export const PII_TYPE_COLORS: Readonly<Record<PiiType, PiiColorClasses>> = {
  PERSON: family.blue,
  EMAIL: family.cyan,
  PHONE: family.teal,
  ADDRESS: family.emerald,
  IBAN: family.amber,
  BANK_ACCOUNT: {
    bg: 'bg-amber-200 dark:bg-amber-800/50',
    border: 'border-amber-600 dark:border-amber-400',
    text: 'text-amber-950 dark:text-amber-100',
  },
  TAX_ID: family.orange,
  CREDIT_CARD: { ...family.yellow, border: 'border-yellow-500 dark:border-yellow-500' },
  MONETARY_VALUE: {
    bg: 'bg-yellow-200 dark:bg-yellow-800/50',
    border: 'border-yellow-600 dark:border-yellow-400',
    text: 'text-yellow-950 dark:text-yellow-100',
  },
  SSN: family.red,
  ID_CARD: family.rose,
  ORGANIZATION: family.purple,
  LOCATION: { ...family.gray, bg: 'bg-gray-100 dark:bg-gray-700/40' },
  DATE: family.violet,
  IP_ADDRESS: family.fuchsia,
  URL: family.indigo,
  CASE_NUMBER: family.sky,
  LICENSE_PLATE: { ...family.lime, border: 'border-lime-500 dark:border-lime-500' },
  VAT_ID: family.pink,
  COMPANY_REG: { ...family.stone, bg: 'bg-stone-200 dark:bg-stone-700/40' },
  VIN: { ...family.green, border: 'border-green-500 dark:border-green-500' },
  OTHER: { ...family.slate, bg: 'bg-slate-100 dark:bg-slate-700/40' },
};

const isPiiType = (type: string): type is PiiType => Object.hasOwn(PII_TYPE_COLORS, type);

/** The colour classes of a type; an unknown code gets those of OTHER. */
export function piiColorClasses(type: string): PiiColorClasses {
  return isPiiType(type) ? PII_TYPE_COLORS[type] : PII_TYPE_COLORS.OTHER;
}

/** The placeholder label of a type code, "OTHER" for a code without one. */
export function shortLabelOf(type: string): string {
  return isPiiType(type) ? SHORT_LABELS[type] : 'OTHER';
}
