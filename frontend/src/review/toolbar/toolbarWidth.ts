// How the review toolbar keeps to one row: words that are shown only when the
// toolbar (a size container) is wide enough. Hidden words stay readable to
// screen readers, so every control keeps its accessible name.

/** Shown from a toolbar of 42 rem (the labels of the menu and preview buttons). */
export const MEDIUM_UP = 'sr-only @2xl:not-sr-only';

/** Shown from a toolbar of 48 rem (the run summary and the sensitivity level's name). */
export const WIDE_ONLY = 'sr-only @3xl:not-sr-only';

/** The short form shown instead of a WIDE_ONLY text on a narrower toolbar. */
export const NARROW_ONLY = '@3xl:hidden';

/** Shown from a toolbar of 48 rem, for marks that need no words (dividers, decorative icons). */
export const WIDE_BLOCK = 'hidden @3xl:block';

/** A toolbar button with less padding on a narrow toolbar (forced over the button's own size). */
export const COMPACT_BUTTON = 'shrink-0 px-2! @2xl:px-3!';
