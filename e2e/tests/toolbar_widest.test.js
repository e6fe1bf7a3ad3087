// The review toolbar keeps one row in its widest state at every window width
// from the smallest up, in English and in German: the document list open
// beside the text (nine documents), every review count shown, a type filter
// badge, and then three-digit counts and the longest profile text. In the
// smallest window its menus and the header stay reachable and readable.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { detect, openListed, requireTools, startRoadHost, uploadText } from '../lib/main_road_flows.js';
import { chooseOption, click, ELEMENT_KEY, find, findAll, openSettings, resizeWindow, waitForToast, waitGone } from '../lib/main_road_page.js';
import { keepWindowShot } from '../lib/window_views.js';

const PEOPLE = [
  ['Bernhard Kowalczyk', '+49 30 12345678', 'b.kowalczyk@example.de'],
  ['Annette Vogelsang', '+49 40 23456789', 'a.vogelsang@example.de'],
  ['Jürgen Hollerbach', '+49 89 34567890', 'j.hollerbach@example.de'],
  ['Marlene Oswald', '+49 221 4567890', 'm.oswald@example.de'],
  ['Friedrich Lindqvist', '+49 711 5678901', 'f.lindqvist@example.de'],
  ['Sabine Kretschmer', '+49 351 6789012', 's.kretschmer@example.de'],
  ['Dieter Weidenfeld', '+49 511 7890123', 'd.weidenfeld@example.de'],
  ['Ursula Brandauer', '+49 341 8901234', 'u.brandauer@example.de'],
];
const LETTER = [
  'Kanzlei Ostwind, Lindenallee 4, 20095 Hamburg',
  '',
  ...PEOPLE.map(([name, phone, mail]) => `${name} ist erreichbar unter ${phone} oder per E-Mail an ${mail}.`),
  'IBAN DE89 3704 0044 0532 0130 00, geboren am 12.03.1980 in Hamburg.',
].join('\n');

const WIDTHS = [1024, 1088, 1152, 1280, 1440, 1600];
const HEIGHT = 600;

// The rows the toolbar's controls lie in: controls whose vertical middles
// are within half a control's height of each other share a row.
const ROWS_SCRIPT = `
  const toolbar = document.querySelector('[data-testid="review-toolbar"]');
  if (!toolbar) return null;
  const box = toolbar.getBoundingClientRect();
  const parts = [...toolbar.querySelectorAll('button, input, [data-testid="status-counts"]')]
    .filter((el) => el.getClientRects().length > 0)
    .map((el) => { const r = el.getBoundingClientRect(); return { name: el.getAttribute('aria-label') || el.textContent.trim().slice(0, 30), middle: (r.top + r.bottom) / 2, height: r.height, left: r.left, right: r.right }; });
  const rows = [];
  for (const part of [...parts].sort((a, b) => a.middle - b.middle)) {
    const row = rows.at(-1);
    if (row && part.middle - row.middle <= Math.max(row.height, part.height) / 2) row.names.push(part.name);
    else rows.push({ middle: part.middle, height: part.height, names: [part.name] });
  }
  return { rows: rows.map((row) => row.names), fit: toolbar.dataset.fit ?? '', height: box.height, width: box.width, scrollWidth: toolbar.scrollWidth, clientWidth: toolbar.clientWidth, innerWidth: window.innerWidth, parts };`;

// Gives the toolbar its widest texts in place: every count three digits, the
// profile its longest German text. The toolbar refits on such changes.
const WIDEST_TEXTS_SCRIPT = `
  const toolbar = document.querySelector('[data-testid="review-toolbar"]');
  for (const count of toolbar.querySelectorAll('[data-status]')) count.lastChild.textContent = '888';
  toolbar.querySelector('[data-tour="toolbar-profile"] .truncate').textContent = 'Benutzerdefiniert · geändert';
  return toolbar.querySelectorAll('[data-status]').length;`;

async function oneRow(client, what) {
  // The toolbar settles a frame after a change (one measurement per frame).
  let layout;
  await waitFor(async () => {
    layout = await client.executeScript(ROWS_SCRIPT, []);
    return layout && layout.rows.length === 1 && !layout.fit.includes('wrap');
  }, { timeout: 5000, message: 'one toolbar row' }).catch(() => {});
  const detail = `${what}: ${JSON.stringify(layout)}`;
  assert.equal(layout.rows.length, 1, `one row: ${detail}`);
  assert.ok(!layout.fit.includes('wrap'), `no wrapping: ${detail}`);
  assert.ok(layout.scrollWidth <= layout.clientWidth, `nothing cut off: ${detail}`);
  assert.ok(layout.parts.every((part) => part.right <= layout.innerWidth), `inside the window: ${detail}`);
  assert.ok(layout.parts.some((part) => /^(Original|Preview|Vorschau)$/.test(part.name)), `the preview toggle is there: ${detail}`);
  return layout;
}

// What a user reaches and reads in the smallest window with the finding list
// open: the type menu inside the window with its last entry reachable and
// every name whole, the document's name at a readable width with its full
// text in its tooltip, and the profile's full text in its tooltip.
const READABLE_NAME_PX = 96;
const SMALL_WINDOW_SCRIPT = `
  const inside = (r) => r.top >= 0 && r.left >= 0 && r.bottom <= window.innerHeight && r.right <= window.innerWidth;
  const box = (r) => ({ top: Math.round(r.top), bottom: Math.round(r.bottom), left: Math.round(r.left), right: Math.round(r.right) });
  const menu = document.querySelector('[role="menu"]');
  const items = [...menu.querySelectorAll('[role="menuitemcheckbox"]')];
  const last = items.at(-1);
  last.scrollIntoView({ block: 'nearest' });
  const menuBox = menu.getBoundingClientRect();
  const lastBox = last.getBoundingClientRect();
  return {
    menu: box(menuBox),
    menuInside: inside(menuBox),
    scrolls: menu.scrollHeight > menu.clientHeight,
    last: last.textContent.trim(),
    lastBox: box(lastBox),
    lastReachable: inside(lastBox) && lastBox.top >= menuBox.top && lastBox.bottom <= menuBox.bottom,
    cut: items.filter((item) => item.scrollWidth > item.clientWidth).map((item) => item.textContent.trim()),
  };`;
const HEADER_SCRIPT = `
  const name = document.querySelector('[data-testid="document-name"]');
  const profile = document.querySelector('[data-tour="toolbar-profile"]');
  return {
    name: name.textContent,
    nameWidth: name.getBoundingClientRect().width,
    nameFullWidth: name.scrollWidth,
    nameTooltip: name.getAttribute('title'),
    profileShown: profile.querySelector('.truncate').textContent,
    profileName: profile.getAttribute('aria-label'),
  };`;
// The profile control focused: the text of its tooltip, once shown.
const PROFILE_TOOLTIP_SCRIPT = `
  document.querySelector('[data-tour="toolbar-profile"]').focus();
  const tooltip = document.querySelector('[role="tooltip"]');
  return tooltip ? tooltip.textContent : null;`;

async function reachableInSmallWindow(client, language) {
  await resizeWindow(client, 1024, HEIGHT);
  const header = await client.executeScript(HEADER_SCRIPT, []);
  const detail = `${language}: ${JSON.stringify(header)}`;
  assert.equal(header.name, 'kanzlei-brief.txt', detail);
  assert.ok(header.nameWidth >= Math.min(READABLE_NAME_PX, header.nameFullWidth - 1), `the file name keeps a readable width: ${detail}`);
  assert.equal(header.nameTooltip, 'kanzlei-brief.txt', detail);
  // The profile's label may be cut: its name and its tooltip tell it in full.
  const profileFull = `${language === 'de' ? 'Profil' : 'Profile'}: ${header.profileShown}`;
  assert.equal(header.profileName, profileFull, detail);
  const profileTooltip = await waitFor(() => client.executeScript(PROFILE_TOOLTIP_SCRIPT, []), { message: 'the tooltip of the focused profile control' });
  assert.equal(profileTooltip, profileFull, detail);
  await client.executeScript('document.activeElement.blur();', []);

  await click(client, { selector: '[data-testid="review-toolbar"] [data-tour="toolbar-types"]' });
  await find(client, { role: 'menu' });
  const menu = await client.executeScript(SMALL_WINDOW_SCRIPT, []);
  const menuDetail = `${language}: ${JSON.stringify(menu)}`;
  assert.ok(menu.menuInside, `the type menu lies inside the window: ${menuDetail}`);
  assert.equal(menu.last, language === 'de' ? 'Sonstiges' : 'Other', menuDetail);
  assert.ok(menu.lastReachable, `its last entry is reached by scrolling the menu: ${menuDetail}`);
  assert.deepEqual(menu.cut, [], `every type name reads whole: ${menuDetail}`);
  await keepWindowShot(client, `types-menu-1024x600-${language}`);
  const active = await client.executeScript('return document.activeElement;', []);
  await client.elementSendKeys(active[ELEMENT_KEY], '\uE00C');
  await waitGone(client, { role: 'menu' });
}

requireTools();

describe('the review toolbar in its widest state', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
    for (let n = 1; n <= 8; n += 1) await uploadText(client, `notiz-${n}.txt`, `Notiz ${n}: Rückruf bei Frau Albers.`);
    await uploadText(client, 'kanzlei-brief.txt', LETTER);
    await openListed(client, 'kanzlei-brief.txt');
    await detect(client);
    // One rejected (the first finding), one confirmed (the last), the rest pending.
    await click(client, { role: 'button', name: 'Reject', within: 'aside[data-tour="review-panel"]' });
    await waitForToast(client, 'Detection rejected');
    const confirms = await findAll(client, { role: 'button', name: 'Confirm', within: 'aside[data-tour="review-panel"]' });
    // The notices stand one above the other at the bottom right, over the panel's
    // last rows for a moment: the last row is pressed once nothing covers it.
    await waitFor(async () => client.elementClick(confirms.at(-1)[ELEMENT_KEY]).then(() => true, () => false), {
      timeout: 20000,
      interval: 250,
      message: 'the last Confirm pressed',
    });
    await waitFor(() => client.executeScript('return !!document.querySelector(\'[data-testid="review-toolbar"] [data-status="confirmed"]\');', []), { message: 'a confirmed count' });
    // A type filter: the Types button shows the number of types still shown.
    await click(client, { selector: '[data-testid="review-toolbar"] [data-tour="toolbar-types"]' });
    // From the keyboard, as the menu is meant to be used too.
    const item = await find(client, { role: 'menuitemcheckbox', text: 'Vehicle ID (VIN)' });
    await client.executeScript('arguments[0].focus();', [item]);
    await client.elementSendKeys(item[ELEMENT_KEY], '\uE007');
    // The open menu hides the rest of the page from assistive technology: closed first.
    await client.elementSendKeys(item[ELEMENT_KEY], '\uE00C');
    await find(client, { selector: '[data-testid="types-badge"]' });
  });
  after(async () => {
    await host?.stop();
  });

  it('has the document list with nine documents beside it and all three counts', async () => {
    const state = await client.executeScript(
      `const toolbar = document.querySelector('[data-testid="review-toolbar"]');
       return {
         statuses: [...toolbar.querySelectorAll('[data-status]')].map((el) => el.dataset.status),
         documents: document.querySelectorAll('aside [data-document-id]').length,
       };`,
      [],
    );
    assert.deepEqual(state.statuses, ['confirmed', 'pending', 'rejected']);
    assert.equal(state.documents, 9, JSON.stringify(state));
  });

  for (const language of ['en', 'de']) {
    it(`keeps one row at every width in ${language === 'en' ? 'English' : 'German'}, also with its widest texts`, async () => {
      if (language === 'de') {
        await openSettings(client, 'General');
        await chooseOption(client, { selector: '[role="combobox"][aria-label="Language"]' }, 'de');
        await click(client, { role: 'tab', name: 'Anonymisieren' });
        await find(client, { selector: '[data-testid="review-toolbar"]' });
      }
      for (const width of WIDTHS) {
        await resizeWindow(client, width, HEIGHT);
        await oneRow(client, `${language} at ${width} x ${HEIGHT}`);
      }
      await reachableInSmallWindow(client, language);
      assert.equal(await client.executeScript(WIDEST_TEXTS_SCRIPT, []), 3);
      for (const width of [...WIDTHS].reverse()) {
        await resizeWindow(client, width, HEIGHT);
        await oneRow(client, `${language} with the widest texts at ${width} x ${HEIGHT}`);
      }
      await keepWindowShot(client, `toolbar-widest-${language}`);
    });
  }
});
