// The id the tour's sample letter carries in the document store. Views that
// would ask the backend about the open document skip it: it exists only in
// the page.
export const TOUR_DEMO_DOCUMENT_ID = 'tour-demo-document';

export const isTourDemoDocument = (documentId: string | null | undefined): boolean => documentId === TOUR_DEMO_DOCUMENT_ID;
