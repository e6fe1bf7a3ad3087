// A new user's day in the smallest window (1024 x 600) of the real host: the
// first start's notice keeps clear of the intake's actions, the
// header and the tabs, at several sizes, in both languages and both themes;
// the toolbar's menus open without their tooltip over them; a name marked
// inside a rejected finding is drawn, and selecting text inside a mark offers
// the bar that marks it, not the mark's form; the restored answer of a model,
// 40 lines long, can be read to its last line in both panels; the settings'
// default types keep each name whole in its cell; and the rule dialog at its
// tallest, after a failed save, shows its buttons without scrolling and its
// fields at their heights. The menus, the restored answer, the types and the
// rule dialog are seen in English (light) and in German (dark), and so are:
// the focus ring of each primary control against its fill and its ground, the
// next step (Anonymize) at hand once a run ends, the restore tab's count
// against the entries the restore uses, a profile's name marked as changed
// once the review's slider left it, the restart notice only after a change
// that needs one, and two notices readable at once.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { anonymize, detect, pasteDocument, pasteIntoBox, requireTools, startRoadHost } from '../lib/main_road_flows.js';
import { anonymizedText } from '../lib/main_road_result.js';
import { backend, chooseOption, click, ELEMENT_KEY, find, findAll, isShown, openSettings, pattern, resizeWindow, toasts, typeInto, waitGone } from '../lib/main_road_page.js';
import { assertFocusRing, KEY, pressKey, tabTo } from '../lib/focus_ring.js';
import { chooseLanguage, chooseTheme, dragAcross, keepWindowShot, press } from '../lib/window_views.js';

const WIDTH = 1024;
const HEIGHT = 600;
const BODY = '[data-testid="document-scroll"]';
// An office word and a name, marked together at first.
const OFFICE_AND_NAME = 'Notarin Wiebke Sandhagen';
const NAME = 'Wiebke Sandhagen';
const DOCUMENT = [
  'Kanzlei Ostwind, Lindenallee 4, 20095 Hamburg',
  '',
  `Die Urkunde wurde von ${OFFICE_AND_NAME} am 12.03.2024 beglaubigt.`,
  'Herr Bernhard Kowalczyk ist erreichbar unter +49 30 12345678 oder per E-Mail an b.kowalczyk@example.de.',
  'Mit freundlichen Grüßen',
].join('\n');
const REPLY_LINES = 40;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The tooltips drawn now, and what the pointer meets at the centre of the open menu's first row.
const MENU_SCRIPT = `
  const menu = document.querySelector('[role="menu"]');
  const tooltips = [...document.querySelectorAll('[data-radix-popper-content-wrapper]')]
    .filter((wrapper) => wrapper.querySelector('[role="tooltip"]'))
    .map((wrapper) => wrapper.innerText.trim());
  if (!menu) return { menu: false, tooltips };
  const first = menu.querySelector('[role^="menuitem"]');
  const r = first.getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return { menu: true, tooltips, firstRow: first.textContent.trim(), firstRowOnTop: !!hit && menu.contains(hit) };`;

// The first start's notice as drawn (with its close button, which stands out
// over its corner), its text, and what it must leave free: every control of
// the page outside it (the intake's buttons and text box, the header's
// controls, the tabs), the header and the tab bar. The notice is the
// crash-report hint, or the key backup's where a key in the keyring (of an
// earlier test of the run) waits for its backup: both are laid out alike.
const NOTICE_SCRIPT = `
  const rect = (el) => { const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; };
  const notice = [...document.querySelectorAll('[data-sonner-toast]')]
    .find((t) => /crash reports|Absturzberichte|encryption key|Verschlüsselungsschlüssel/.test(t.textContent));
  if (!notice || notice.dataset.mounted !== 'true') return null;
  const parts = [notice, ...notice.querySelectorAll('*')].map(rect).filter((r) => r.right > r.left);
  const drawn = { top: Math.min(...parts.map((r) => r.top)), bottom: Math.max(...parts.map((r) => r.bottom)),
                  left: Math.min(...parts.map((r) => r.left)), right: Math.max(...parts.map((r) => r.right)) };
  const name = (el) => (el.getAttribute('aria-label') || el.textContent || el.tagName).trim().slice(0, 40);
  const free = [
    ...[...document.querySelectorAll('button, textarea, input, a[href], [role="tab"], [role="combobox"]')]
      .filter((el) => !notice.contains(el) && !el.closest('[data-sonner-toaster]') && el.getClientRects().length > 0),
    document.querySelector('header'),
    document.querySelector('[role="tablist"]').parentElement,
  ].map((el) => ({ name: name(el), ...rect(el) }));
  return { notice: drawn, text: rect(notice.querySelector('[data-content]')), free, says: notice.textContent.slice(0, 40),
           language: document.documentElement.lang, dark: document.documentElement.classList.contains('dark'),
           windowWidth: window.innerWidth, windowHeight: window.innerHeight };`;
// The window sizes, languages and themes the notice is measured in after the first start's.
const NOTICE_CASES = [
  ['de', 'dark', 1024, 600],
  ['en', 'dark', 1280, 800],
  ['de', 'light', 1280, 800],
  ['en', 'light', 1600, 1000],
  ['de', 'dark', 1600, 1000],
];
// The least width of the notice's text, for lines a person reads at a glance.
const NOTICE_TEXT_WIDTH = 320;

// The marks of the body: id, status and text of each.
const MARKS_SCRIPT = `
  return [...document.querySelectorAll('${BODY} mark.veskor-highlight')].map((m) => {
    const r = m.getBoundingClientRect();
    return { id: m.dataset.detectionId, status: m.dataset.piiStatus, text: m.textContent, drawn: r.width > 0 && r.height > 0 };
  });`;

// Where the last letter of a text panel lies once the panel is scrolled to its end,
// against the panel and the window.
const LAST_LINE_SCRIPT = `
  const panel = document.querySelector(arguments[0]);
  panel.scrollTop = panel.scrollHeight;
  const walker = document.createTreeWalker(panel, NodeFilter.SHOW_TEXT);
  let last = null;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) if (node.data.trim() !== '') last = node;
  const end = last.data.trimEnd().length;
  const range = document.createRange();
  range.setStart(last, end - 1);
  range.setEnd(last, end);
  const letter = range.getBoundingClientRect();
  const box = panel.getBoundingClientRect();
  return {
    letter: { top: letter.top, bottom: letter.bottom },
    panel: { top: box.top, bottom: box.bottom },
    windowHeight: window.innerHeight,
    scrolls: panel.scrollHeight > panel.clientHeight,
    lastText: panel.textContent.trim().split('\\n').at(-1),
  };`;

// The rule dialog's buttons as they lie, without scrolling anything: inside the
// dialog and the window, and the topmost element at their centres.
const RULE_BUTTONS_SCRIPT = `
  const dialog = document.querySelector('[role="dialog"]');
  const d = dialog.getBoundingClientRect();
  const buttons = [...dialog.querySelectorAll('button')].filter((b) => arguments[0].includes(b.textContent.trim())).map((b) => {
    const r = b.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return { name: b.textContent.trim(), top: r.top, bottom: r.bottom, inside: r.top >= d.top && r.bottom <= d.bottom && r.bottom <= window.innerHeight, onTop: !!hit && b.contains(hit) };
  });
  const fields = [...dialog.querySelectorAll('input:not([type="checkbox"]), [role="combobox"]')]
    .map((el) => ({ name: el.id || el.textContent.trim(), height: el.getBoundingClientRect().height }));
  return { dialog: { top: d.top, bottom: d.bottom }, windowHeight: window.innerHeight, buttons, fields };`;
// The settings' default types: each name against its own cell (the label) and
// the other cells.
const DEFAULT_TYPES_SCRIPT = `
  const rect = (el) => { const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; };
  return [...document.querySelectorAll('[data-testid^="default-type-"]')].map((cell) => {
    const name = cell.querySelector('span:last-child');
    return { name: name.textContent, cell: rect(cell), text: rect(name), cut: name.scrollWidth > name.clientWidth };
  });`;
// The height of a text field and of a drop-down in a dialog (2.25rem).
const FIELD_HEIGHT = 36;
// The notices on screen: each one's box, and whether the centre of its text is
// its own (no other notice over it).
const TOAST_SCRIPT = `
  return [...document.querySelectorAll('[data-sonner-toast]')].filter((t) => t.dataset.removed !== 'true').map((t) => {
    const r = t.getBoundingClientRect();
    const text = (t.querySelector('[data-title]') || t).getBoundingClientRect();
    const hit = document.elementFromPoint(text.left + text.width / 2, text.top + text.height / 2);
    return { text: t.innerText.trim(), top: r.top, bottom: r.bottom, left: r.left, right: r.right, own: !!hit && t.contains(hit),
             windowWidth: window.innerWidth, windowHeight: window.innerHeight };
  });`;
const PROFILE_LABEL = 'return document.querySelector(\'[data-tour="toolbar-profile"]\').getAttribute("aria-label");';
// Marks the Anonymize button shown now (named by its text).
const MARK_ANONYMIZE_BUTTON = `
  const button = [...document.querySelectorAll('[data-tour="anonymize-bar"] button')].find((b) => b.textContent.trim() === arguments[0]);
  if (button) button.setAttribute('data-e2e-before-run', '');
  return !!button;`;

// The slider's value, the profile's label and what has the focus, told when a step fails.
const SLIDER_STATE = `
  const slider = document.querySelector('[data-tour="toolbar-sensitivity"] input[type="range"]');
  return {
    value: slider && slider.value,
    label: document.querySelector('[data-tour="toolbar-profile"]').getAttribute('aria-label'),
    focused: document.activeElement && (document.activeElement.getAttribute('aria-label') || document.activeElement.textContent.trim().slice(0, 60)),
  };`;

requireTools();

describe('the views in the smallest window', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
    await resizeWindow(client, WIDTH, HEIGHT);
  });
  after(async () => {
    await host?.stop();
  });

  // Waits until the first start's notice has come in and stands still, and checks
  // that it covers nothing a person may want to press or read at once.
  async function checkNotice(where) {
    let last = '';
    const place = await waitFor(
      async () => {
        const now = await client.executeScript(NOTICE_SCRIPT, []);
        const same = now !== null && JSON.stringify(now) === last;
        last = JSON.stringify(now);
        return same ? now : null;
      },
      { timeout: 30000, interval: 250, message: `the first start's notice, ${where}` },
    );
    await keepWindowShot(client, `first-start-notice-${where.replace(/\W+/g, '-')}`);
    const { notice, text } = place;
    const detail = `${where}: ${JSON.stringify(place)}`;
    const covered = place.free.filter((r) => r.top < notice.bottom && r.bottom > notice.top && r.left < notice.right && r.right > notice.left);
    assert.deepEqual(covered.map((r) => r.name), [], `the notice covers no control, nor the header or the tabs: ${detail}`);
    assert.ok(notice.top >= 0 && notice.left >= 0 && notice.bottom <= place.windowHeight && notice.right <= place.windowWidth, `the notice inside the window: ${detail}`);
    assert.ok(text.right - text.left >= NOTICE_TEXT_WIDTH, `the text in lines of at least ${NOTICE_TEXT_WIDTH} px: ${detail}`);
    assert.ok(text.right - text.left >= 0.75 * (notice.right - notice.left), `the text across the notice: ${detail}`);
    return place;
  }

  it('shows the first start\'s notice clear of the intake\'s actions, the header and the tabs, at every size and in both languages', async () => {
    const first = await checkNotice(`first start, en, light, ${WIDTH} x ${HEIGHT}`);
    assert.equal(first.language, 'en');
    // The same notice, shown again on a fresh page, in the other languages, themes and sizes.
    for (const [language, theme, width, height] of NOTICE_CASES) {
      await resizeWindow(client, width, height);
      for (const [key, value] of [['ui_language', language], ['ui_theme', theme], ['crash_hint_shown', 'false']]) {
        assert.equal((await backend(client, 'PUT', '/settings', { [key]: value })).status, 200, key);
      }
      await client.refresh();
      const place = await checkNotice(`${language}, ${theme}, ${width} x ${height}`);
      assert.deepEqual([place.language, place.dark], [language, theme === 'dark'], 'the page in its language and theme');
    }
    // Back to the first start's page: English, light, the smallest window; the notice is not shown again.
    await resizeWindow(client, WIDTH, HEIGHT);
    for (const [key, value] of [['ui_language', 'en'], ['ui_theme', 'light']]) await backend(client, 'PUT', '/settings', { [key]: value });
    await client.refresh();
    await find(client, { role: 'heading', name: 'Anonymize a Document' }, { timeout: 60000 });
  });

  // Opens the toolbar's types and profile menus with the pointer and from the
  // keyboard; no tooltip stands over an open menu.
  async function checkToolbarMenus(where) {
    for (const trigger of ['[data-tour="toolbar-types"]', '[data-tour="toolbar-profile"]']) {
      // The pointer comes to the control and presses it at once: the menu opens, and the
      // tooltip, whose delay runs out meanwhile, stays closed while the pointer rests there.
      await press(client, trigger);
      await find(client, { selector: '[role="menu"]' });
      await pause(1000);
      const open = await client.executeScript(MENU_SCRIPT, []);
      await keepWindowShot(client, `menu-${trigger.match(/toolbar-(\w+)/)[1]}-${where}`);
      assert.deepEqual(open.tooltips, [], `no tooltip over the menu of ${trigger}: ${JSON.stringify(open)}`);
      assert.ok(open.firstRowOnTop, `the menu's first row is not covered: ${JSON.stringify(open)}`);
      const active = await client.executeScript('return document.activeElement;', []);
      await client.elementSendKeys(active[ELEMENT_KEY], '\uE00C');
      await waitGone(client, { selector: '[role="menu"]' });

      // From the keyboard: the focused control shows its tooltip, Enter opens the menu and closes it.
      await client.executeScript('document.querySelector(arguments[0]).focus();', [trigger]);
      await waitFor(async () => (await client.executeScript(MENU_SCRIPT, [])).tooltips.length > 0, { message: `the tooltip of the focused ${trigger}` });
      const focused = await client.executeScript('return document.activeElement;', []);
      await client.elementSendKeys(focused[ELEMENT_KEY], '\uE007');
      await find(client, { selector: '[role="menu"]' });
      await pause(500);
      assert.deepEqual((await client.executeScript(MENU_SCRIPT, [])).tooltips, [], `no tooltip over the menu opened from the keyboard (${trigger})`);
      const inMenu = await client.executeScript('return document.activeElement;', []);
      await client.elementSendKeys(inMenu[ELEMENT_KEY], '\uE00C');
      await waitGone(client, { selector: '[role="menu"]' });
    }
  }

  // Once a run ended, the next step is at most two Tabs away, and its button
  // shows its focus ring.
  async function checkNextStep(name, where) {
    let tabs = 0;
    const focused = () => client.executeScript('return document.activeElement.textContent.trim();', []);
    while ((await focused()) !== name && tabs < 2) {
      await pressKey(client, KEY.tab);
      tabs += 1;
    }
    assert.equal(await focused(), name, `${name} within two Tabs of the ended run (${where})`);
    await tabTo(client, { role: 'button', name });
    await assertFocusRing(client, where);
  }

  // Applies a preset from the toolbar, moves the review's slider to 0 % with
  // the keyboard and back: the profile's name says it was changed meanwhile.
  async function checkProfileChange(preset, changed, where) {
    await click(client, { selector: '[data-tour="toolbar-profile"]' });
    await click(client, { role: 'menuitemradio', text: preset });
    await waitGone(client, { selector: '[role="menu"]' });
    await waitFor(async () => (await client.executeScript(PROFILE_LABEL, [])).endsWith(`: ${preset}`), { message: `the profile ${preset} applied` });
    const slider = await find(client, { selector: '[data-tour="toolbar-sensitivity"] input[type="range"]' });
    await client.executeScript('arguments[0].focus();', [slider]);
    await pressKey(client, '\uE011');
    await waitFor(async () => (await client.executeScript(PROFILE_LABEL, [])).endsWith(`: ${changed}`), {
      message: `the profile shown as "${changed}" (${where})`,
    });
    await keepWindowShot(client, `profile-changed-${where}`);
    for (let step = 0; step < 10; step += 1) await pressKey(client, '\uE014');
    await waitFor(async () => (await client.executeScript(PROFILE_LABEL, [])).endsWith(`: ${preset}`), {
      message: `the profile shown as "${preset}" again (${where})`,
    }).catch(async (error) => {
      throw new Error(`${error.message}; now ${JSON.stringify(await client.executeScript(SLIDER_STATE, []))}`);
    });
    // The slider's tooltip, shown while it has the focus, goes with the focus.
    await client.executeScript('document.activeElement.blur();', []);
    await waitGone(client, { role: 'tooltip' });
    await waitFor(async () => (await toasts(client)).length === 0, { timeout: 30000, message: 'the notices gone' });
  }

  it('opens the toolbar\'s types and profile menus with their tooltips closed', async () => {
    await pasteDocument(client, DOCUMENT);
    await detect(client);
    await checkNextStep('Anonymize', 'en-light');
    await checkToolbarMenus('en-light');
    await checkProfileChange('HR', 'HR · modified', 'en-light');
  });

  it('draws a name marked inside a rejected finding, and offers only the marking bar over a selection in a mark', async () => {
    // The office word and the name marked together, then rejected.
    await dragAcross(client, BODY, OFFICE_AND_NAME);
    await click(client, { role: 'button', text: 'Mark as PII' });
    const outer = await waitFor(async () => (await client.executeScript(MARKS_SCRIPT, [])).find((m) => m.text === OFFICE_AND_NAME && m.status === 'confirmed'), {
      message: 'the mark of the office word and the name',
    });
    await click(client, { selector: `${BODY} mark[data-detection-id="${outer.id}"]` });
    await click(client, { role: 'button', text: 'Reject', within: '[data-radix-popper-content-wrapper]' });
    await waitFor(async () => (await client.executeScript(MARKS_SCRIPT, [])).some((m) => m.id === outer.id && m.status === 'rejected'), {
      message: 'the finding rejected',
    });
    await waitGone(client, { selector: '[data-radix-popper-content-wrapper]' });

    // The name alone, selected inside the rejected mark: the marking bar, and no form of the mark over it.
    await dragAcross(client, BODY, NAME);
    await find(client, { selector: '[role="dialog"][aria-label="Mark as PII"]' });
    await pause(500);
    await keepWindowShot(client, 'selection-in-rejected-mark');
    assert.equal((await findAll(client, { selector: '[data-radix-popper-content-wrapper]' })).length, 0, 'no form of a mark over the marking bar');
    await click(client, { role: 'button', text: 'Mark as PII' });

    const marks = await waitFor(
      async () => {
        const all = await client.executeScript(MARKS_SCRIPT, []);
        return all.some((m) => m.text === NAME && m.status !== 'rejected') ? all : null;
      },
      { message: `the mark of "${NAME}" drawn in the text` },
    );
    await keepWindowShot(client, 'name-marked-inside-rejected');
    const name = marks.find((m) => m.text === NAME && m.status !== 'rejected');
    assert.ok(name.drawn && name.id !== outer.id, `the new mark is drawn: ${JSON.stringify(marks)}`);
    // The rejected finding keeps what the name leaves of it, struck out.
    const rest = marks.filter((m) => m.id === outer.id);
    assert.deepEqual(rest.map((m) => [m.text, m.status]), [['Notarin ', 'rejected']], JSON.stringify(marks));
  });

  // The reply of a model, written with the result's placeholders, ends in a line of its own.
  let reply;

  // Restores the reply in the De-Anonymize tab (named `tab` in the interface's
  // language) and reads both panels to their last line.
  async function checkRestoredReply(tab, where) {
    await click(client, { role: 'tab', name: tab });
    // The count the tab shows is the count of the mapping the restore uses, and
    // every entry of it restores.
    const mapping = (await backend(client, 'GET', '/projects/default/mapping')).body;
    const shown = await find(client, { selector: '[data-testid="restore-entry-count"]' });
    const said = await client.executeScript('return arguments[0].textContent;', [shown]);
    assert.equal(Number(/\d+/.exec(said)[0]), mapping.entry_count, `the count against the mapping (${where}): ${said}`);
    const everyEntry = `Alle: ${mapping.entries.map((entry) => entry.placeholder).join(' ')}`;
    await pasteIntoBox(client, [everyEntry, ...reply].join('\n'));
    // A notice of the step before (the anonymized result's, the failed save's) may
    // still stand over the button, at the bottom right: a person waits for it to go.
    await waitFor(async () => (await toasts(client)).length === 0, { timeout: 30000, message: 'no notice over the view' });
    await tabTo(client, { role: 'button', name: tab });
    await assertFocusRing(client, `${where}, restore`);
    await click(client, { role: 'button', name: tab });
    await find(client, { selector: '[data-testid="deanonymize-restored"]' }, { timeout: 30000 });
    const restored = await client.executeScript('return document.querySelector(\'[data-testid="deanonymize-restored"]\').textContent;', []);
    const firstLine = restored.split('\n')[0];
    for (const entry of mapping.entries) {
      assert.ok(firstLine.includes(entry.original_text), `${entry.placeholder} restored (${where}): ${firstLine}`);
    }
    await keepWindowShot(client, `restore-result-${where}`);

    for (const panel of ['[data-testid="deanonymize-input"]', '[data-testid="deanonymize-restored"]']) {
      const end = await client.executeScript(LAST_LINE_SCRIPT, [panel]);
      const detail = `${where}, ${panel}: ${JSON.stringify(end)}`;
      assert.ok(end.scrolls, `the panel scrolls inside itself: ${detail}`);
      assert.ok(end.panel.bottom <= end.windowHeight, `the panel ends inside the window: ${detail}`);
      assert.ok(end.letter.top >= end.panel.top && end.letter.bottom <= end.panel.bottom + 0.5, `the last line inside the panel: ${detail}`);
      assert.match(end.lastText, /^Letzte Zeile: Gruß an /, detail);
    }
    await keepWindowShot(client, `restore-result-scrolled-${where}`);
  }

  it(`shows a restored answer of ${REPLY_LINES} lines to its last line in both panels`, async () => {
    await anonymize(client);
    await tabTo(client, { role: 'button', name: 'Copy for LLM' });
    await assertFocusRing(client, 'en-light, result');
    const placeholders = [...new Set((await anonymizedText(client)).match(/\[[A-Z_]+_\d+\]/g))];
    assert.ok(placeholders.length >= 2, `placeholders in the result: ${placeholders}`);
    reply = Array.from({ length: REPLY_LINES }, (_, index) =>
      `Zeile ${index + 1}: ${placeholders[index % placeholders.length]} hat geantwortet, siehe ${placeholders[(index + 1) % placeholders.length]}.`,
    );
    reply[REPLY_LINES - 1] = `Letzte Zeile: Gruß an ${placeholders[0]}.`;
    await checkRestoredReply('De-Anonymize', 'en-light');
    await find(client, { text: pattern(/^\d+ pseudonyms restored to original data\.$/), selector: 'span' });
  });

  // The compute profile's restart notice: not there while nothing changed,
  // there after another profile was chosen, gone once the first is chosen
  // again; the two "saved" notices of the two changes are both readable.
  async function checkRestartNotice(texts, where) {
    const notice = { text: texts.restart };
    const profile = { selector: `[role="combobox"][aria-label="${texts.computeProfile}"]` };
    await find(client, profile);
    assert.equal(await isShown(client, notice), false, `no restart notice before a change (${where})`);
    await chooseOption(client, profile, 'light');
    await find(client, notice);
    await chooseOption(client, profile, 'auto');
    await waitGone(client, notice);
    // Both notices in, standing still (they slide in).
    let last = '';
    const shown = await waitFor(async () => {
      const all = await client.executeScript(TOAST_SCRIPT, []);
      const same = JSON.stringify(all) === last;
      last = JSON.stringify(all);
      return same && all.filter((t) => t.text.includes(texts.saved)).length >= 2 ? all : null;
    }, { interval: 250, message: `two "${texts.saved}" notices standing still (${where})` });
    await keepWindowShot(client, `two-notices-${where}`);
    const detail = JSON.stringify(shown);
    for (const [index, toast] of shown.entries()) {
      assert.ok(toast.own, `each notice's text is its own to see: ${detail}`);
      assert.ok(toast.top >= 0 && toast.bottom <= toast.windowHeight && toast.right <= toast.windowWidth, `inside the window: ${detail}`);
      for (const other of shown.slice(index + 1)) {
        assert.ok(other.top >= toast.bottom - 0.5 || other.bottom <= toast.top + 0.5, `the notices do not overlap: ${detail}`);
      }
    }
    await waitFor(async () => (await toasts(client)).length === 0, { timeout: 30000, message: 'the notices gone' });
  }

  for (const [language, theme, texts] of [
    ['en', 'light', { add: 'Add rule', cancel: 'Cancel', save: 'Save', computeProfile: 'Compute Profile', restart: 'Changes take effect on restart.', saved: 'Settings saved' }],
    ['de', 'dark', { add: 'Regel hinzufügen', cancel: 'Abbrechen', save: 'Speichern', computeProfile: 'Rechenprofil', restart: 'Änderungen werden nach einem Neustart wirksam.', saved: 'Einstellungen gespeichert' }],
  ]) {
    it(`keeps the rule dialog's buttons in view at its tallest after a failed save (${language}, ${theme})`, async () => {
      await chooseTheme(client, theme);
      await chooseLanguage(client, language);
      await openSettings(client, language === 'de' ? 'Erkennung' : 'Detection');
      // Every default type's name whole in its own cell, however long.
      const cells = await client.executeScript(DEFAULT_TYPES_SCRIPT, []);
      await keepWindowShot(client, `default-types-${language}-${theme}`);
      assert.ok(cells.length > 10, JSON.stringify(cells));
      for (const [index, { name, cell, text, cut }] of cells.entries()) {
        const detail = `${name}: ${JSON.stringify(cells[index])}`;
        assert.ok(!cut && text.left >= cell.left - 0.5 && text.right <= cell.right + 0.5, `the name inside its cell: ${detail}`);
        for (const other of cells.slice(index + 1)) {
          const apart = other.cell.left >= cell.right || other.cell.right <= cell.left || other.cell.top >= cell.bottom || other.cell.bottom <= cell.top;
          assert.ok(apart, `${name} and ${other.name} in cells of their own`);
        }
      }
      await checkRestartNotice(texts, `${language}-${theme}`);
      await click(client, { role: 'button', text: texts.add });
      const dialog = '[role="dialog"]';
      await find(client, { selector: '#rule-term' });
      // A pattern the backend refuses, for an always-flag rule of a custom type:
      // every field the dialog has, and then the error line.
      await chooseOption(client, { selector: `${dialog} [role="combobox"]` }, 'regex');
      await typeInto(client, { selector: '#rule-term' }, '(unclosed');
      const [, kind] = await findAll(client, { selector: `${dialog} [role="combobox"]` });
      await client.elementClick(kind[ELEMENT_KEY]);
      await click(client, { selector: '[role="listbox"] [role="option"][data-value="always_flag"]' });
      await waitGone(client, { selector: '[role="listbox"]' });
      const [, , type] = await findAll(client, { selector: `${dialog} [role="combobox"]` });
      await client.elementClick(type[ELEMENT_KEY]);
      await click(client, { selector: '[role="listbox"] [role="option"][data-value="__custom__"]' });
      await waitGone(client, { selector: '[role="listbox"]' });
      await typeInto(client, { selector: '#rule-label' }, 'mandant');
      await click(client, { role: 'button', text: texts.save, within: dialog });
      await find(client, { selector: `${dialog} [role="alert"]` }, { timeout: 20000 });
      await pause(300);

      const place = await client.executeScript(RULE_BUTTONS_SCRIPT, [[texts.cancel, texts.save]]);
      await keepWindowShot(client, `rule-dialog-failed-save-${language}-${theme}`);
      const detail = JSON.stringify(place);
      assert.deepEqual(place.buttons.map((b) => b.name), [texts.cancel, texts.save], detail);
      for (const button of place.buttons) assert.ok(button.inside && button.onTop, `${button.name} in view without scrolling: ${detail}`);
      // The fields scroll between the head and the buttons, each at its height.
      assert.equal(place.fields.length, 5, `three drop-downs, the pattern and the type name: ${detail}`);
      for (const field of place.fields) assert.ok(field.height >= FIELD_HEIGHT - 0.5, `${field.name} at its height: ${detail}`);
      await click(client, { role: 'button', text: texts.cancel, within: dialog });
      await waitGone(client, { selector: dialog });
    });
  }

  // The rule dialog's last case left the interface in German and dark.
  it('in German and dark, shows the restored answer to its last line and opens the toolbar\'s menus without their tooltips', async () => {
    await checkRestoredReply('De-Anonymisieren', 'de-dark');
    await click(client, { role: 'tab', name: 'Anonymisieren' });
    await tabTo(client, { role: 'button', name: 'Für die KI kopieren' });
    await assertFocusRing(client, 'de-dark, result');
    await click(client, { role: 'button', name: 'Erkennungen bearbeiten' });
    await find(client, { selector: '[data-tour="toolbar-profile"]' }, { timeout: 30000 });
    await checkToolbarMenus('de-dark');
    await checkProfileChange('Personalwesen', 'Personalwesen · geändert', 'de-dark');
    // The run's end shows a new Anonymize button: the one shown before the run
    // goes first, so the next step is looked for only once the run ended.
    assert.ok(await client.executeScript(MARK_ANONYMIZE_BUTTON, ['Anonymisieren']), 'the Anonymize button shown before the run');
    await click(client, { role: 'button', name: 'Erneut erkennen' });
    await waitFor(async () => !(await client.executeScript('return !!document.querySelector("[data-e2e-before-run]");', [])), {
      timeout: 60000,
      message: 'the run started (the Anonymize button before it gone)',
    });
    await find(client, { role: 'button', name: 'Anonymisieren' }, { timeout: 60000 });
    await checkNextStep('Anonymisieren', 'de-dark');
  });
});
