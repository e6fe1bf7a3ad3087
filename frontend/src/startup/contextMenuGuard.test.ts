import { beforeAll, describe, expect, it } from 'vitest';
import { installContextMenuGuard } from './contextMenuGuard';

describe('the context-menu guard', () => {
  beforeAll(() => {
    document.body.innerHTML = `
    <p id="text">plain <b id="bold">text</b></p>
    <input id="input" />
    <textarea id="area"></textarea>
    <select id="select"><option id="option">a</option></select>
    <div contenteditable="true"><span id="editable">edit</span></div>
    <div contenteditable=""><span id="editable-empty">edit</span></div>
    <div contenteditable="false"><span id="not-editable">fixed</span></div>`;
    installContextMenuGuard(document);
  });

  const cases = [
    ['text', true],
    ['bold', true],
    ['not-editable', true],
    ['input', false],
    ['area', false],
    ['option', false],
    ['editable', false],
    ['editable-empty', false],
  ] as const;

  it.each(cases)('a right click on #%s suppresses the menu: %s', (id, suppressed) => {
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.getElementById(id)!.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(suppressed);
  });

  it('suppresses it on a text node outside fields', () => {
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.getElementById('text')!.firstChild!.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});
