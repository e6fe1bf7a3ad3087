import { describe, expect, it } from 'vitest';
import { checkDocumentFile, checkedType, LARGE_FILE_NOTICE_BYTES } from './intakeRules';

const WORD = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const SHEET = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

describe('checkedType', () => {
  it.each([
    { name: 'a.pdf', type: '', checked: 'application/pdf' },
    { name: 'a.docx', type: 'application/octet-stream', checked: WORD },
    { name: 'a.eml', type: '', checked: 'message/rfc822' },
    { name: 'a.msg', type: '', checked: 'application/vnd.ms-outlook' },
    { name: 'a.csv', type: '', checked: 'text/csv' },
    { name: 'a.rtf', type: '', checked: 'application/rtf' },
    { name: 'a.odt', type: '', checked: 'application/vnd.oasis.opendocument.text' },
    { name: 'a.xlsx', type: '', checked: SHEET },
    { name: 'notes', type: '', checked: 'text/plain' },
    { name: 'SCAN.PDF', type: '', checked: 'text/plain' },
    { name: 'a.pdf.txt', type: '', checked: 'text/plain' },
    { name: 'a.txt', type: 'application/pdf', checked: 'application/pdf' },
  ])('$name with type "$type" is checked as $checked', ({ name, type, checked }) => {
    expect(checkedType({ name, type })).toBe(checked);
  });
});

describe('checkDocumentFile', () => {
  it.each([
    { name: 'letter.docx', type: WORD, size: 10, verdict: { accepted: true, largeFile: false } },
    { name: 'SCAN.PDF', type: '', size: 10, verdict: { accepted: true, largeFile: false } },
    { name: 'old.doc', type: 'application/msword', size: 10, verdict: { accepted: false, largeFile: false, messageKey: 'upload.docFormat' } },
    { name: 'old.doc', type: '', size: 10, verdict: { accepted: true, largeFile: false } },
    { name: 'old.xls', type: 'application/vnd.ms-excel', size: 10, verdict: { accepted: false, largeFile: false, messageKey: 'upload.xlsFormat' } },
    { name: 'photo.png', type: 'image/png', size: 10, verdict: { accepted: false, largeFile: false, messageKey: 'upload.unsupportedType' } },
    { name: 'big.pdf', type: 'application/pdf', size: LARGE_FILE_NOTICE_BYTES, verdict: { accepted: true, largeFile: true } },
    { name: 'big.pdf', type: 'application/pdf', size: LARGE_FILE_NOTICE_BYTES - 1, verdict: { accepted: true, largeFile: false } },
    { name: 'big.png', type: 'image/png', size: 104_857_600, verdict: { accepted: false, largeFile: true, messageKey: 'upload.unsupportedType' } },
  ])('$name ($type, $size bytes)', ({ name, type, size, verdict }) => {
    expect(checkDocumentFile({ name, type, size })).toEqual(verdict);
  });
});
