// The frame of a modal dialog: centred in the window and never taller than it.
// When the window is short the dialog scrolls inside itself; its parts keep
// their natural heights (a field is never squeezed, a button never cut).
export const DIALOG_FRAME =
  'fixed top-1/2 left-1/2 z-50 flex max-h-[calc(100dvh-2rem)] w-full -translate-x-1/2 -translate-y-1/2 flex-col overflow-y-auto overscroll-contain rounded-lg border bg-background p-6 shadow-lg *:shrink-0';
