// Small documents the main-road tests make for themselves: a fictional German
// letter, and the same letter as a TXT, a DOCX (a zip written here) and a PDF
// (written object by object). Nothing is taken from any other product.
import { execFileSync } from 'node:child_process';
import { deflateRawSync } from 'node:zlib';

// The letter's personal data, by what the review does with each.
export const LETTER = {
  name: 'Bernhard Kowalczyk',
  iban: 'DE89 3704 0044 0532 0130 00',
  phone: '+49 30 12345678',
  email: 'b.kowalczyk@example.de',
  date: '12.03.2024',
  signer: 'Annette Vogelsang',
};

export const GERMAN_LETTER = [
  'Kanzlei Ostwind',
  'Lindenallee 4',
  '',
  `Hamburg, den ${LETTER.date}`,
  '',
  `Sehr geehrter Herr ${LETTER.name},`,
  '',
  'vielen Dank für Ihr Schreiben. Bitte überweisen Sie den offenen Betrag',
  `auf das Konto IBAN ${LETTER.iban}. Sie erreichen mich telefonisch`,
  `unter ${LETTER.phone} oder per E-Mail an ${LETTER.email}.`,
  '',
  'Mit freundlichen Grüßen',
  `Dr. ${LETTER.signer}`,
].join('\n');

// CRC-32 (IEEE), as zip entries carry it.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// A zip archive of { name: text | Buffer }, each entry deflated.
export function zip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, content] of Object.entries(entries)) {
    const data = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
    const packed = deflateRawSync(data);
    const fileName = Buffer.from(name, 'utf8');
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x0800, 6); // UTF-8 names
    local.writeUInt16LE(8, 8); // deflate
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(fileName.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8);
    central.writeUInt16LE(8, 10);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(fileName.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, fileName, packed);
    centrals.push(central, fileName);
    offset += local.length + fileName.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(centrals.length / 2, 8);
  end.writeUInt16LE(centrals.length / 2, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const xmlEscape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// A word-processing document, one paragraph per line. A line given as a list
// is one paragraph of several runs (formatting changes inside a sentence).
export function docx(lines) {
  const run = (text, bold) =>
    `<w:r>${bold ? '<w:rPr><w:b/></w:rPr>' : ''}<w:t xml:space="preserve">${xmlEscape(text)}</w:t></w:r>`;
  const paragraphs = lines
    .map((line) => `<w:p>${(Array.isArray(line) ? line : [line]).map((text, i) => run(text, i % 2 === 1)).join('')}</w:p>`)
    .join('');
  return zip({
    '[Content_Types].xml':
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' +
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
      '<Default Extension="xml" ContentType="application/xml"/>' +
      '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>' +
      '</Types>',
    '_rels/.rels':
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' +
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>' +
      '</Relationships>',
    'word/document.xml':
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' +
      '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">' +
      `<w:body>${paragraphs}<w:sectPr/></w:body></w:document>`,
  });
}

// The text of a saved DOCX: its main part without the markup.
export function docxText(file) {
  const xml = execFileSync('unzip', ['-p', file, 'word/document.xml'], { encoding: 'utf8' });
  return xml
    .replace(/<\/w:p>/g, '\n')
    .replace(/<[^>]+>/g, '')
    .replace(/&amp;/g, '&')
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>');
}

// The letter as DOCX paragraphs; the addressee's name is split over two runs.
export function letterDocx() {
  return docx(
    GERMAN_LETTER.split('\n').map((line) => {
      const at = line.indexOf(LETTER.name);
      if (at < 0) return line;
      const split = at + LETTER.name.indexOf(' ') + 1;
      return [line.slice(0, split), line.slice(split)];
    }),
  );
}

// A PDF of pages of lines in Helvetica (Latin-1 text only).
export function pdf(pages) {
  const escape = (line) => line.replace(/[\\()]/g, (c) => `\\${c}`);
  const objects = [];
  const pageCount = pages.length;
  // 1 catalog, 2 pages, 3 font, then per page: page object and its content.
  objects[1] = '<< /Type /Catalog /Pages 2 0 R >>';
  objects[2] = `<< /Type /Pages /Kids [${pages.map((_, i) => `${4 + 2 * i} 0 R`).join(' ')}] /Count ${pageCount} >>`;
  objects[3] = '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>';
  pages.forEach((lines, i) => {
    const body = `BT /F1 11 Tf 14 TL 56 780 Td ${lines.map((l) => `(${escape(l)}) Tj T*`).join(' ')} ET`;
    const content = Buffer.from(body, 'latin1');
    objects[4 + 2 * i] =
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents ${5 + 2 * i} 0 R >>`;
    objects[5 + 2 * i] = Buffer.concat([
      Buffer.from(`<< /Length ${content.length} >>\nstream\n`, 'latin1'),
      content,
      Buffer.from('\nendstream', 'latin1'),
    ]);
  });
  const parts = [Buffer.from('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n', 'latin1')];
  let length = parts[0].length;
  const offsets = [];
  for (let n = 1; n < objects.length; n += 1) {
    offsets[n] = length;
    const body = Buffer.isBuffer(objects[n]) ? objects[n] : Buffer.from(objects[n], 'latin1');
    const chunk = Buffer.concat([Buffer.from(`${n} 0 obj\n`, 'latin1'), body, Buffer.from('\nendobj\n', 'latin1')]);
    parts.push(chunk);
    length += chunk.length;
  }
  const xref = [`xref\n0 ${objects.length}\n`, '0000000000 65535 f \n'];
  for (let n = 1; n < objects.length; n += 1) xref.push(`${String(offsets[n]).padStart(10, '0')} 00000 n \n`);
  xref.push(`trailer\n<< /Size ${objects.length} /Root 1 0 R >>\nstartxref\n${length}\n%%EOF\n`);
  parts.push(Buffer.from(xref.join(''), 'latin1'));
  return Buffer.concat(parts);
}

export function letterPdf() {
  return pdf([GERMAN_LETTER.split('\n')]);
}

// A long plain text of `pages` pages of about 3,000 characters each, with a
// few findings per page (names after a salutation, e-mail addresses).
export function longDocument(pages) {
  const filler =
    'Die Parteien vereinbaren, dass die Leistungen fristgerecht und in der vereinbarten Qualität erbracht werden. ';
  const out = [];
  for (let page = 1; page <= pages; page += 1) {
    out.push(`Seite ${page}`);
    out.push(`Sehr geehrte Frau Hartmann, bitte antworten Sie an akte${page}@kanzlei-ostwind.example.`);
    for (let line = 0; line < 26; line += 1) out.push(filler);
  }
  return out.join('\n');
}
