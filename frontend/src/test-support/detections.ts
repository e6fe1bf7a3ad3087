import type { Detection } from '../api/records';

/** A detection with plausible defaults; tests name only what they are about. */
export function detection(fields: Partial<Detection> & Pick<Detection, 'start' | 'end'>): Detection {
  return {
    id: `d${fields.start}-${fields.end}`,
    text: 'x'.repeat(Math.max(0, fields.end - fields.start)),
    pii_type: 'PERSON',
    confidence: 0.9,
    source: 'ner',
    status: 'pending',
    ...fields,
  };
}
