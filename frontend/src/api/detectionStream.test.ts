import { describe, expect, it } from 'vitest';
import { resumeUrl, startUrl } from './detectionStream';
import { apiRoot } from './request';

describe('detection stream URLs', () => {
  it.each([
    { name: 'a plain id', url: startUrl('doc-1', false), path: '/documents/doc-1/detect' },
    { name: 'a forced start', url: startUrl('doc-1', true), path: '/documents/doc-1/detect?force=true' },
    { name: 'a start for an id with a slash, space and question mark', url: startUrl('a/b c?d', false), path: '/documents/a%2Fb%20c%3Fd/detect' },
    { name: 'a resume for the same id', url: resumeUrl('a/b c?d', 'r 1', 4), path: '/documents/a%2Fb%20c%3Fd/detect/stream?run_id=r+1&after=4' },
  ])('percent-encode the document id: $name', ({ url, path }) => {
    expect(url).toBe(`${apiRoot()}${path}`);
  });
});
