// How the review toolbar fits its row: it measures itself (useToolbarFit) and
// marks how much it must give up, in steps, on its `data-fit` attribute:
//   (none)                       every word shown;
//   "compact"                    the run summary and the sensitivity level's name go;
//   "compact icons"              the menu and preview buttons show their icons only;
//   "compact icons tight"        the profile shows its icon only, the menus drop
//                                their chevrons, the slider and the gaps narrow;
//   "compact icons tight wrap"   the row wraps, the last resort, so no control is
//                                ever cut off (the tight step fits the smallest
//                                window in its widest review state).
// Hidden words stay readable to screen readers, so every control keeps its
// accessible name; the icon buttons have tooltips.

/** The toolbar's marks of its fit, from the most to the least room. */
export const FIT_STEPS = ['', 'compact', 'compact icons', 'compact icons tight', 'compact icons tight wrap'] as const;

/** Shown until the toolbar goes to icons (the labels of the menu and preview buttons). */
export const MEDIUM_UP = 'group-data-[fit~=icons]/toolbar:sr-only';

/** Shown until the toolbar goes tight (the profile's name; its tooltip still tells it). */
export const ROOMY_ONLY = 'group-data-[fit~=tight]/toolbar:sr-only';

/** Shown until the toolbar goes tight, for marks that need no words (a menu's chevron). */
export const ROOMY_BLOCK = 'group-data-[fit~=tight]/toolbar:hidden';

/** Shown until the toolbar goes compact (the run summary and the sensitivity level's name). */
export const WIDE_ONLY = 'group-data-[fit~=compact]/toolbar:sr-only';

/** The short form shown instead of a WIDE_ONLY text on a compact toolbar. */
export const NARROW_ONLY = 'hidden group-data-[fit~=compact]/toolbar:inline';

/** Shown until the toolbar goes compact, for marks that need no words (dividers, decorative icons). */
export const WIDE_BLOCK = 'block group-data-[fit~=compact]/toolbar:hidden';

/** A toolbar button with less padding once the toolbar shows icons only (forced over the button's own size). */
export const COMPACT_BUTTON = 'shrink-0 px-3! group-data-[fit~=icons]/toolbar:px-2! group-data-[fit~=tight]/toolbar:gap-1';
