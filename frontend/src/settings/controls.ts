// Shared class names of the settings view's native controls.
export const selectClass = 'h-9 w-full max-w-xs rounded-md border border-input bg-background px-3 text-sm';
