/** True when the document's text came from text recognition. */
export function isOcrExtraction(extractionMethod: string | null | undefined): boolean {
  return typeof extractionMethod === 'string' && extractionMethod.includes('ocr');
}
