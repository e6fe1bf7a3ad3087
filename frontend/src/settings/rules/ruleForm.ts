// The add-rule dialog's fields, their validation and the request they make.

export const ANY_TYPE_VALUE = '__any__';
export const CUSTOM_TYPE_VALUE = '__custom__';

/** The dialog's order of the type codes: the shared order with ADDRESS fourth. */
export const RULE_PII_TYPES = [
  'PERSON', 'EMAIL', 'PHONE', 'ADDRESS', 'IBAN', 'BANK_ACCOUNT', 'CREDIT_CARD', 'TAX_ID', 'SSN', 'ID_CARD', 'IP_ADDRESS',
  'DATE', 'ORGANIZATION', 'LOCATION', 'URL', 'CASE_NUMBER', 'LICENSE_PLATE', 'VAT_ID', 'COMPANY_REG', 'VIN',
  'MONETARY_VALUE', 'OTHER',
] as const;

export const TERM_MAX = 200;
export const PATTERN_MAX = 500;
export const LABEL_MAX = 24;

export type RuleKind = 'never_flag' | 'always_flag';
export type RuleType = 'term' | 'regex';

export interface RuleFormState {
  ruleType: RuleType;
  term: string;
  kind: RuleKind;
  /** A type code, ANY_TYPE_VALUE or CUSTOM_TYPE_VALUE. */
  type: string;
  label: string;
  caseSensitive: boolean;
  wholeWord: boolean;
}

export const INITIAL_RULE_FORM: RuleFormState = {
  ruleType: 'term',
  term: '',
  kind: 'never_flag',
  type: ANY_TYPE_VALUE,
  label: '',
  caseSensitive: false,
  wholeWord: true,
};

/** A new kind; the type follows where its old value makes no sense for the new kind. */
export function withKind(form: RuleFormState, kind: RuleKind): RuleFormState {
  let type = form.type;
  if (kind === 'always_flag' && type === ANY_TYPE_VALUE) type = 'OTHER';
  if (kind === 'never_flag' && type === CUSTOM_TYPE_VALUE) type = ANY_TYPE_VALUE;
  return { ...form, kind, type };
}

/** Whether the fields make a rule that may be saved. */
export function canSaveRule(form: RuleFormState): boolean {
  const term = form.term.trim();
  if (term.length < (form.ruleType === 'term' ? 2 : 1)) return false;
  if (form.kind === 'always_flag' && form.type === ANY_TYPE_VALUE) return false;
  if (form.type === CUSTOM_TYPE_VALUE && form.label.trim().length < 2) return false;
  return true;
}

export interface RuleCreateRequest {
  term: string;
  kind: RuleKind;
  pii_type: string | null;
  case_sensitive: boolean;
  whole_word: boolean;
  rule_type: RuleType;
  label: string | null;
  [key: string]: string | boolean | null;
}

export function ruleCreateRequest(form: RuleFormState): RuleCreateRequest {
  const custom = form.type === CUSTOM_TYPE_VALUE;
  return {
    term: form.term.trim(),
    kind: form.kind,
    pii_type: custom || form.type === ANY_TYPE_VALUE ? null : form.type,
    case_sensitive: form.caseSensitive,
    whole_word: form.wholeWord,
    rule_type: form.ruleType,
    label: custom ? form.label.trim() : null,
  };
}
