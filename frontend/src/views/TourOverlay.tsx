// Loaded on demand: the guided tour's overlay.
export { TourOverlay } from '../tourOverlay/TourOverlay';
