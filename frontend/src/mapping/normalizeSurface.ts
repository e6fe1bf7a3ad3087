// How an entity's text is compared with a label override's surface.
export { entityLabelKey, normalizeSurface } from '../detection/placeholders';
