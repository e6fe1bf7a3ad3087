import { describe, expect, it } from 'vitest';
import { ApiError } from './apiError';
import { networkError } from './request';
import { apiErrorMessage } from './apiErrorMessage';

describe('apiErrorMessage', () => {
  it.each([
    {
      name: 'a code with context gives the detailed text, filled in',
      failure: new ApiError(413, 'too long', 'DOCUMENT_TEXT_TOO_LONG', { char_count: 2000001, max_chars: 2000000 }),
      text: 'This document contains 2000001 characters of text; the maximum is 2000000. Please split it into smaller parts and process them one at a time.',
    },
    {
      name: 'a code without context gives the short text',
      failure: new ApiError(413, 'too long', 'DOCUMENT_TEXT_TOO_LONG'),
      text: 'This document contains more text than can be processed at once. Please split it into smaller parts and process them one at a time.',
    },
    {
      name: 'a code with context but no detailed text gives the short text',
      failure: new ApiError(422, 'locked', 'PASSWORD_PROTECTED', { page_count: 3 }),
      text: 'This PDF is password-protected. Please remove the password and try again.',
    },
    {
      name: 'a code without a text gives the backend detail',
      failure: new ApiError(500, 'Database is busy', 'SOMETHING_NEW'),
      text: 'Database is busy',
    },
    {
      name: 'a network failure gives its technical text',
      failure: networkError('/api/documents/paste', new TypeError('Load failed')),
      text: '[fetch /api/documents/paste] TypeError: Load failed',
    },
    { name: 'an empty detail falls back to the action text', failure: new ApiError(500, ''), text: 'The text could not be loaded. Please try again.' },
    { name: 'a thrown non-error falls back to the action text', failure: 'boom', text: 'The text could not be loaded. Please try again.' },
  ])('$name', ({ failure, text }) => {
    expect(apiErrorMessage(failure, 'apiErrors.pasteFailed')).toBe(text);
  });
});
