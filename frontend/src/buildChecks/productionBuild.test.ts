// Builds the page for production into a scratch folder and checks the shape
// the host relies on: its security policy admits no inline script and no
// inline style element, and every asset the page names must be a content-hashed
// file under /assets/ that the build actually wrote.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const frontendRoot = resolve(import.meta.dirname, '../..');
const HASHED_ASSET = /^\/assets\/[A-Za-z0-9_.-]+-[A-Za-z0-9_-]{8}\.(?:js|css)$/;

let outDir = '';
let page: Document;

beforeAll(() => {
  outDir = mkdtempSync(join(tmpdir(), 'veskor-frontend-build-'));
  const viteCli = join(frontendRoot, 'node_modules', 'vite', 'bin', 'vite.js');
  const result = spawnSync(
    process.execPath,
    [viteCli, 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error'],
    // Vitest runs with NODE_ENV=test, which would make the build pull in the
    // development variant of React; the check is about the production page.
    { cwd: frontendRoot, encoding: 'utf8', env: { ...process.env, NODE_ENV: 'production' } },
  );
  if (result.status !== 0) throw new Error(`vite build failed:\n${result.stdout}\n${result.stderr}`);
  const html = readFileSync(join(outDir, 'index.html'), 'utf8');
  page = new DOMParser().parseFromString(html, 'text/html');
}, 120_000);

afterAll(() => {
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

const assetPath = (url: string) => join(outDir, url);

describe('production index.html', () => {
  it('holds no inline script, no inline style element and no inline event handler', () => {
    const scripts = Array.from(page.querySelectorAll('script'));
    expect(scripts.length).toBeGreaterThan(0);
    for (const script of scripts) {
      expect(script.getAttribute('type')).toBe('module');
      expect(script.getAttribute('src')).toMatch(HASHED_ASSET);
      expect(script.textContent?.trim()).toBe('');
    }
    expect(page.querySelectorAll('style')).toHaveLength(0);
    const handlers = Array.from(page.querySelectorAll('*')).flatMap((element) =>
      element.getAttributeNames().filter((name) => name.startsWith('on')),
    );
    expect(handlers).toEqual([]);
  });

  it('has the page head in the expected order', () => {
    expect(page.doctype?.name).toBe('html');
    expect(page.documentElement.getAttribute('lang')).toBe('en');

    const head = Array.from(page.head.children);
    const kind = (element: Element) =>
      element.tagName === 'LINK' ? `link:${element.getAttribute('rel')}` : element.tagName.toLowerCase();
    const shape = head.map(kind);
    expect(shape.slice(0, 6)).toEqual(['meta', 'link:icon', 'meta', 'meta', 'title', 'script']);
    expect(shape.slice(6, -1).every((entry) => entry === 'link:modulepreload')).toBe(true);
    expect(shape.at(-1)).toBe('link:stylesheet');

    expect(head[0].getAttribute('charset')).toBe('UTF-8');
    expect(head[1].getAttribute('href')).toBe('/favicon.svg');
    expect(head[1].getAttribute('type')).toBe('image/svg+xml');
    expect(head[2].getAttribute('name')).toBe('viewport');
    expect(head[2].getAttribute('content')).toBe('width=device-width, initial-scale=1.0');
    // The engine draws its own parts (form controls, scroll bars) in the page's scheme.
    expect(head[3].getAttribute('name')).toBe('color-scheme');
    expect(head[3].getAttribute('content')).toBe('light dark');
    expect(page.title).toBe('Veskor');
  });

  it('loads its scripts and stylesheet as same-origin hashed files the build wrote', () => {
    const urls = [
      ...Array.from(page.querySelectorAll('script'), (element) => element.getAttribute('src')),
      ...Array.from(page.querySelectorAll('link[rel="modulepreload"], link[rel="stylesheet"]'), (element) =>
        element.getAttribute('href'),
      ),
    ];
    for (const url of urls) {
      expect(url).toMatch(HASHED_ASSET);
      expect(existsSync(assetPath(url!))).toBe(true);
    }
    for (const element of page.querySelectorAll('script, link[rel="modulepreload"], link[rel="stylesheet"]')) {
      expect(element.getAttribute('crossorigin')).toBe('');
    }
  });

  it('preloads none of the lazily loaded views', () => {
    const preloaded = Array.from(page.querySelectorAll('link[rel="modulepreload"]'), (element) => element.getAttribute('href'));
    const lazyViews = /\/(?:DeAnonymizeTab|SettingsTab|DocumentList|DocumentViewer|ModelDownloadProgress|TourOverlay)-/;
    expect(preloaded.length).toBeGreaterThan(0);
    expect(preloaded.filter((url) => lazyViews.test(url!))).toEqual([]);
    expect(readdirSync(join(outDir, 'assets')).filter((file) => /^(?:SettingsTab|DeAnonymizeTab)-.*\.js$/.test(file))).toHaveLength(2);
  });

  it('has nothing in its body but the empty root element', () => {
    const body = Array.from(page.body.children);
    expect(body.map((element) => element.outerHTML)).toEqual(['<div id="root"></div>']);
  });

  it('ships the page icon and the symbol sprite beside it', () => {
    for (const file of ['favicon.svg', 'icons.svg']) {
      const svg = new DOMParser().parseFromString(readFileSync(assetPath(file), 'utf8'), 'image/svg+xml');
      expect(svg.documentElement.tagName).toBe('svg');
      expect(svg.querySelector('parsererror')).toBeNull();
    }
  });
});
