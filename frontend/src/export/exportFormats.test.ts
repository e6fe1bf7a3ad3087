import { describe, expect, it } from 'vitest';
import { exportFormatsFor } from './exportFormats';

describe('the formats offered per MIME type', () => {
  it.each([
    ['text/plain', ['txt']],
    ['application/vnd.openxmlformats-officedocument.wordprocessingml.document', ['txt', 'docx']],
    ['application/pdf', ['txt', 'pdf']],
    ['message/rfc822', ['txt', 'eml']],
    ['application/vnd.ms-outlook', ['txt', 'eml']],
    ['text/csv', ['txt', 'csv']],
    ['application/rtf', ['txt', 'rtf']],
    ['text/rtf', ['txt', 'rtf']],
    ['application/vnd.oasis.opendocument.text', ['txt', 'odt']],
    ['application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', ['txt', 'xlsx']],
    ['application/octet-stream', ['txt']],
    ['', ['txt']],
  ])('%j offers %j', (mimeType, formats) => {
    expect(exportFormatsFor(mimeType)).toEqual(formats);
  });
});
