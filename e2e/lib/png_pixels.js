// Reads the pixels of an 8-bit RGB or RGBA PNG (as WebDriver screenshots
// are), so a test can see whether something was drawn.
import { inflateSync } from 'node:zlib';

export function pngPixels(bytes) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('only 8-bit RGB(A) PNGs without interlacing are read');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x += 1) {
      const value = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter];
      pixels[y * stride + x] = (value + predictor) & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

/** The share of pixels that are dark (ink) and light (paper). */
export function inkAndPaper({ width, height, channels, pixels }) {
  let ink = 0;
  let paper = 0;
  for (let n = 0; n < width * height; n += 1) {
    const [r, g, b] = pixels.subarray(n * channels, n * channels + 3);
    const light = (r + g + b) / 3;
    if (light < 100) ink += 1;
    else if (light > 235) paper += 1;
  }
  return { ink: ink / (width * height), paper: paper / (width * height) };
}

// WCAG 2.1 relative luminance and contrast of two [r, g, b] colours (0-255).
const luminance = ([r, g, b]) => {
  const linear = (c) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
};
export const contrastRatio = (a, b) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};

// How text drawn on a plain ground reads in a shot: the ground is the most
// frequent colour, the ink the drawn colour farthest from it in contrast
// (the core of a glyph's stroke carries the text colour itself, its edges
// blend into the ground). `inkPixels` counts the pixels at least as far from
// the ground as `threshold`, so a stray pixel does not pass for text. `box`
// limits the look to a part of the shot ({ left, top, right, bottom }).
export function drawnTextContrast({ width, height, channels, pixels }, { box, threshold = 4.5 } = {}) {
  const left = Math.max(0, box?.left ?? 0);
  const top = Math.max(0, box?.top ?? 0);
  const right = Math.min(width, box?.right ?? width);
  const bottom = Math.min(height, box?.bottom ?? height);
  const at = (x, y) => [...pixels.subarray((y * width + x) * channels, (y * width + x) * channels + 3)];
  const counts = new Map();
  for (let y = top; y < bottom; y += 1) {
    for (let x = left; x < right; x += 1) {
      const key = at(x, y).join(',');
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  const ground = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
  let ink = ground;
  let ratio = 1;
  let inkPixels = 0;
  for (const [key, count] of counts) {
    const colour = key.split(',').map(Number);
    const value = contrastRatio(colour, ground);
    if (value >= threshold) inkPixels += count;
    if (value > ratio) {
      ratio = value;
      ink = colour;
    }
  }
  return { ground, ink, ratio, inkPixels };
}
