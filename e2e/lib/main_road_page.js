// Finds what a person sees on the page — controls by their role and
// accessible name, or visible text — clicks and types through WebDriver,
// waits for visible states and toasts; reads the backend's own state with a
// fetch from the page.
import { waitFor } from './host.js';

// The key of a WebDriver element reference.
export const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

// Runs in the page: the visible elements that match a query
// { role?, name?, text?, selector?, within? }. `name` and `text` are either a
// string (exact, white space collapsed) or { pattern, flags } for a RegExp.
const FIND_SCRIPT = `
  const [query] = arguments;
  const implicitRole = (el) => {
    const tag = el.tagName.toLowerCase();
    if (tag === 'button') return 'button';
    if (tag === 'a' && el.hasAttribute('href')) return 'link';
    if (tag === 'textarea') return 'textbox';
    if (tag === 'input') return ['checkbox', 'radio', 'range'].includes(el.type) ? el.type === 'range' ? 'slider' : el.type : 'textbox';
    if (/^h[1-6]$/.test(tag)) return 'heading';
    if (tag === 'dialog') return 'dialog';
    return null;
  };
  const collapse = (s) => (s || '').replace(/\\s+/g, ' ').trim();
  const matches = (want, value) => {
    if (want === undefined) return true;
    if (typeof want === 'string') return collapse(value) === want;
    return new RegExp(want.pattern, want.flags || '').test(collapse(value));
  };
  const visible = (el) => {
    if (!el.isConnected || el.getClientRects().length === 0) return false;
    const style = getComputedStyle(el);
    return style.visibility !== 'hidden' && style.display !== 'none' && !el.closest('[aria-hidden="true"], [inert]');
  };
  const root = query.within ? document.querySelector(query.within) : document;
  if (!root) return [];
  const found = [];
  for (const el of root.querySelectorAll(query.selector || '*')) {
    if (query.role && (el.getAttribute('role') || implicitRole(el)) !== query.role) continue;
    if (query.name !== undefined) {
      const label = el.getAttribute('aria-label') || (el.labels && el.labels[0] && el.labels[0].textContent) || el.getAttribute('title') || el.textContent;
      if (!matches(query.name, label)) continue;
    }
    if (query.text !== undefined && !matches(query.text, el.textContent)) continue;
    if (!visible(el)) continue;
    found.push(el);
  }
  return found;`;

export const pattern = (regex) => ({ pattern: regex.source, flags: regex.flags });

export async function findAll(client, query) {
  return client.executeScript(FIND_SCRIPT, [query]);
}

export async function find(client, query, { timeout = 15000 } = {}) {
  const elements = await waitFor(async () => {
    const all = await findAll(client, query);
    return all.length > 0 ? all : null;
  }, { timeout, message: JSON.stringify(query) });
  return elements[0];
}

export async function isShown(client, query) {
  return (await findAll(client, query)).length > 0;
}

export async function waitGone(client, query, { timeout = 15000 } = {}) {
  await waitFor(async () => !(await isShown(client, query)), { timeout, message: `no ${JSON.stringify(query)}` });
}

// Clicks like a pointer does (WebDriver's element click: scrolled into view,
// hit-tested); a control another element still covers is retried briefly.
export async function click(client, query, options) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const element = await find(client, query, options);
    try {
      await client.elementClick(element[ELEMENT_KEY]);
      return element;
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}

export async function typeInto(client, query, text) {
  const element = await find(client, query);
  await client.elementSendKeys(element[ELEMENT_KEY], text);
  return element;
}

// The toasts on screen, newest last.
export async function toasts(client) {
  return client.executeScript(
    'return [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.innerText.replace(/\\s+/g, " ").trim());',
    [],
  );
}

export async function waitForToast(client, text, { timeout = 20000 } = {}) {
  return waitFor(async () => (await toasts(client)).find((t) => t.includes(text)) ?? null, {
    timeout,
    message: `the toast "${text}"`,
  });
}

// A request to the backend from the page, with the identity the host hands
// to the page: { status, headers, body } (body parsed as JSON when it is).
export async function backend(client, method, apiPath, body) {
  return client.executeAsyncScript(
    `const [method, apiPath, body, done] = arguments;
     (async () => {
       const ipc = window.__VELTA_IPC__;
       const [token, launch] = await Promise.all([ipc.invoke('get_api_token'), ipc.invoke('get_launch_identity')]);
       const headers = { 'X-Veskor-Token': token, 'X-Veskor-Launch-Id': launch };
       if (body !== null) headers['Content-Type'] = 'application/json';
       const res = await fetch('/api' + apiPath, { method, headers, body: body === null ? null : JSON.stringify(body) });
       const text = await res.text();
       let parsed = text;
       try { parsed = JSON.parse(text); } catch {}
       return { status: res.status, headers: Object.fromEntries(res.headers), body: parsed };
     })().then(done, (e) => done({ error: String(e) }));`,
    [method, apiPath, body ?? null],
  );
}

// Sets the window to `width` x `height` and waits until the page's viewport
// has that size (a frame may keep a few pixels of the width).
export async function resizeWindow(client, width, height) {
  await client.setWindowRect(null, null, width, height);
  await waitFor(async () => {
    const size = await client.executeScript('return [window.innerWidth, window.innerHeight];', []);
    return size[0] <= width && size[1] <= height && size[0] >= width - 16;
  }, { message: `a window of ${width} x ${height}` });
}

// Chooses a value of a drop-down the way a user does: a press on the control
// opens its list (drawn by the page), a press on the value's row chooses it
// and closes the list.
export async function chooseOption(client, query, value) {
  const control = await find(client, query);
  await client.elementClick(control[ELEMENT_KEY]);
  const row = await find(client, { selector: `[role="listbox"] [role="option"][data-value="${value}"]` });
  await client.elementClick(row[ELEMENT_KEY]);
  await waitGone(client, { selector: '[role="listbox"]' });
  return control;
}

// Opens the Settings tab (in either language) and, when named, one of its groups.
export async function openSettings(client, group) {
  await click(client, { role: 'tab', name: pattern(/^(Settings|Einstellungen)$/) });
  if (group) await click(client, { role: 'button', text: group, selector: 'nav button' });
}
