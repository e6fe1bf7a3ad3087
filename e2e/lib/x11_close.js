// Asks an X11 window to close the way a window manager does: a
// WM_DELETE_WINDOW client message sent to the window's owner. The end-to-end
// display runs no window manager, and no installed tool sends this message.
import { readFileSync } from 'node:fs';
import net from 'node:net';

const pad4 = (n) => (4 - (n % 4)) % 4;

// The MIT-MAGIC-COOKIE-1 entry of the Xauthority file for the display number.
function authCookie(display) {
  const file = process.env.XAUTHORITY;
  if (!file) return null;
  const data = readFileSync(file);
  let at = 0;
  const field = () => {
    const len = data.readUInt16BE(at);
    const value = data.subarray(at + 2, at + 2 + len);
    at += 2 + len;
    return value;
  };
  while (at + 2 <= data.length) {
    at += 2; // family
    field(); // address
    const number = field().toString();
    const name = field().toString();
    const cookie = field();
    if ((number === display || number === '') && name === 'MIT-MAGIC-COOKIE-1') return { name, cookie };
  }
  return null;
}

// Reads exactly the replies the requests ask for, in order.
class Replies {
  constructor(socket) {
    this.buffer = Buffer.alloc(0);
    this.waiting = [];
    socket.on('data', (chunk) => {
      this.buffer = Buffer.concat([this.buffer, chunk]);
      this.pump();
    });
    socket.on('error', (error) => this.fail(error));
    socket.on('close', () => this.fail(new Error('the X server closed the connection')));
  }
  // `size(buffer)` answers the length of the next message once it is known.
  next(size) {
    return new Promise((resolve, reject) => {
      this.waiting.push({ size, resolve, reject });
      this.pump();
    });
  }
  pump() {
    while (this.waiting.length) {
      const length = this.waiting[0].size(this.buffer);
      if (length === null || this.buffer.length < length) return;
      const message = this.buffer.subarray(0, length);
      this.buffer = this.buffer.subarray(length);
      this.waiting.shift().resolve(message);
    }
  }
  fail(error) {
    for (const w of this.waiting.splice(0)) w.reject(error);
  }
}

function internAtom(name) {
  const bytes = Buffer.from(name, 'latin1');
  const request = Buffer.alloc(8 + bytes.length + pad4(bytes.length));
  request.writeUInt8(16, 0); // InternAtom
  request.writeUInt8(0, 1); // create it when missing
  request.writeUInt16LE(request.length / 4, 2);
  request.writeUInt16LE(bytes.length, 4);
  bytes.copy(request, 8);
  return request;
}

// A reply is 32 bytes and more; an error is 32 bytes with a first byte of 0.
const replySize = (b) => (b.length < 8 ? null : b.readUInt8(0) === 0 ? 32 : 32 + 4 * b.readUInt32LE(4));

async function reply(replies) {
  const message = await replies.next(replySize);
  if (message.readUInt8(0) === 0) throw new Error(`the X server answered error ${message.readUInt8(1)}`);
  return message;
}

export async function closeX11Window(windowId) {
  const match = /^[^:]*:(\d+)/.exec(process.env.DISPLAY || '');
  if (!match) throw new Error('DISPLAY names no local X display');
  const display = match[1];
  const socket = net.createConnection(`/tmp/.X11-unix/X${display}`);
  await new Promise((resolve, reject) => socket.once('connect', resolve).once('error', reject));
  const replies = new Replies(socket);
  try {
    const auth = authCookie(display);
    const name = Buffer.from(auth ? auth.name : '', 'latin1');
    const cookie = auth ? auth.cookie : Buffer.alloc(0);
    const setup = Buffer.alloc(12 + name.length + pad4(name.length) + cookie.length + pad4(cookie.length));
    setup.write('l', 0, 'latin1'); // little-endian requests
    setup.writeUInt16LE(11, 2);
    setup.writeUInt16LE(0, 4);
    setup.writeUInt16LE(name.length, 6);
    setup.writeUInt16LE(cookie.length, 8);
    name.copy(setup, 12);
    cookie.copy(setup, 12 + name.length + pad4(name.length));
    socket.write(setup);
    const accepted = await replies.next((b) => (b.length < 8 ? null : 8 + 4 * b.readUInt16LE(6)));
    if (accepted.readUInt8(0) !== 1) throw new Error('the X server refused the connection');

    socket.write(internAtom('WM_PROTOCOLS'));
    socket.write(internAtom('WM_DELETE_WINDOW'));
    const protocols = (await reply(replies)).readUInt32LE(8);
    const deleteWindow = (await reply(replies)).readUInt32LE(8);
    if (!protocols || !deleteWindow) throw new Error('the X server has no window-manager protocol atoms');

    const send = Buffer.alloc(44);
    send.writeUInt8(25, 0); // SendEvent
    send.writeUInt8(0, 1); // no propagation
    send.writeUInt16LE(11, 2);
    send.writeUInt32LE(Number(windowId), 4);
    send.writeUInt32LE(0, 8); // no event mask: to the window's owner
    send.writeUInt8(33, 12); // ClientMessage
    send.writeUInt8(32, 13); // format
    send.writeUInt32LE(Number(windowId), 16);
    send.writeUInt32LE(protocols, 20);
    send.writeUInt32LE(deleteWindow, 24);
    send.writeUInt32LE(0, 28); // CurrentTime
    socket.write(send);
    // A round trip makes sure the server has taken the event.
    socket.write(internAtom('WM_PROTOCOLS'));
    await reply(replies);
  } finally {
    socket.destroy();
  }
}
