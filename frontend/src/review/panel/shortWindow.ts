// The review panel's notes start folded in a short window, so that the list
// of detections keeps most of the panel's height.

const SHORT_WINDOW_QUERY = '(max-height: 760px)';

/** True when the window is short (such as the smallest window size, 600 px high). */
export function isShortWindow(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(SHORT_WINDOW_QUERY).matches;
}
