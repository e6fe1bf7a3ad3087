/** Put before the anonymized text by "Copy for LLM", in both interface languages. */
export const LLM_PROMPT_PREFIX =
  'IMPORTANT: The following text contains anonymized placeholders (e.g. [PERSON_1], [EMAIL_1], [ADDRESS_1]). ' +
  'You MUST preserve these placeholders exactly as written in your response. ' +
  'Do not attempt to guess or replace them with real data.' +
  '\n\n---\n\n';
