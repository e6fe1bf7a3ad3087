// The frame of a modal dialog: centred in the window and never taller than it.
// When the window is short the dialog scrolls inside itself; its parts keep
// their natural heights (a field is never squeezed, a button never cut).
export const DIALOG_FRAME =
  'fixed top-1/2 left-1/2 z-50 flex max-h-[calc(100dvh-2rem)] w-full -translate-x-1/2 -translate-y-1/2 flex-col overflow-y-auto overscroll-contain rounded-lg border bg-background p-6 shadow-lg *:shrink-0';

/**
 * The fields of a dialog whose buttons stay in view: between the head and the
 * buttons, this part gives up height first and scrolls inside itself, its own
 * parts keeping their heights; its padding keeps the fields' focus rings
 * inside it. The frame then clips sideways instead of scrolling.
 */
export const DIALOG_BODY = '-mx-2 flex min-h-0 shrink! flex-col gap-3 overflow-y-auto overscroll-contain px-2 py-1 *:shrink-0';
export const DIALOG_FRAME_WITH_BODY = `${DIALOG_FRAME} overflow-x-hidden`;
