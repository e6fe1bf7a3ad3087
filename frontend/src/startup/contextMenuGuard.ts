// In the host's window the web view's own context menu (reload, inspect and
// the like) is kept to editable fields, where copy and paste belong.

export const EDITABLE_SELECTOR = 'input, textarea, select, [contenteditable]:not([contenteditable="false"])';

export function suppressesContextMenu(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  return !element?.closest(EDITABLE_SELECTOR);
}

export function installContextMenuGuard(doc: Document = document): void {
  doc.addEventListener('contextmenu', (event) => {
    if (suppressesContextMenu(event.target)) event.preventDefault();
  });
}
