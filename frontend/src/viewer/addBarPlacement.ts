// Where the bar that marks a text selection by hand goes: over the selection,
// and always inside the text pane, never over the documents list, the review
// panel or the toolbar beside it.

export interface PaneBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The room kept between the bar and the pane's edges. */
export const ADD_BAR_MARGIN = 8;

/**
 * The bar's top-left corner: centred on `x` with its foot at `aboveY`,
 * moved sideways to stay inside the pane, and put under the selection (at
 * `belowY`) when the pane has no room above it.
 */
export function placeAddBar(
  anchor: { x: number; aboveY: number; belowY: number },
  size: { width: number; height: number },
  pane: PaneBox,
): { left: number; top: number } {
  const lowestLeft = pane.left + ADD_BAR_MARGIN;
  const highestLeft = pane.right - ADD_BAR_MARGIN - size.width;
  const left = Math.max(lowestLeft, Math.min(anchor.x - size.width / 2, highestLeft));
  const lowestTop = pane.top + ADD_BAR_MARGIN;
  const highestTop = pane.bottom - ADD_BAR_MARGIN - size.height;
  let top = anchor.aboveY - size.height;
  if (top < lowestTop) top = anchor.belowY;
  return { left, top: Math.max(lowestTop, Math.min(top, highestTop)) };
}
