// Shared class names of the settings view's drop-downs (the Select control):
// the control itself, and its wrapper, which sets the width.
export const selectClass = 'h-9 px-3 text-sm';
export const selectWrapperClass = 'w-full max-w-xs';
