(function () {
  'use strict';
  if (window.__VELTA_IPC__) return;

  var CHANNEL = 'ipc://localhost/';
  var handlers = new Map();

  function channelError(error) {
    return 'the command channel is unavailable: ' + (error && error.message ? error.message : String(error));
  }

  // Reads a binary answer into one buffer of the announced length: reading
  // the stream stays linear where a single arrayBuffer() call does not.
  async function readBytes(response) {
    var announced = Number(response.headers.get('Content-Length'));
    if (!response.body || !Number.isSafeInteger(announced) || announced < 0) {
      return response.arrayBuffer();
    }
    var out = new Uint8Array(announced);
    var offset = 0;
    var reader = response.body.getReader();
    for (;;) {
      var step = await reader.read();
      if (step.done) break;
      var chunk = step.value;
      if (offset + chunk.length > out.length) {
        var grown = new Uint8Array(Math.max(out.length * 2, offset + chunk.length));
        grown.set(out.subarray(0, offset));
        out = grown;
      }
      out.set(chunk, offset);
      offset += chunk.length;
    }
    return offset === out.length ? out.buffer : out.slice(0, offset).buffer;
  }

  async function invoke(command, args) {
    var response;
    try {
      response = await fetch(CHANNEL + encodeURIComponent(command), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'Velta-Invoke': '1' },
        body: JSON.stringify(args === undefined || args === null ? {} : args),
      });
    } catch (error) {
      throw channelError(error);
    }
    var kind = response.headers.get('Velta-Answer');
    if (kind === 'bytes') return readBytes(response);
    var text = await response.text();
    if (kind === 'error' || !response.ok) throw text;
    return text === '' ? null : JSON.parse(text);
  }

  async function listen(event, handler) {
    var id = await invoke('plugin:event|listen', { event: event });
    handlers.set(id, { event: event, handler: handler });
    return function () {
      return unlisten(event, id);
    };
  }

  async function unlisten(event, id) {
    if (!handlers.delete(id)) return;
    await invoke('plugin:event|unlisten', { event: event, eventId: id });
  }

  function dispatch(event, payloadJson) {
    var payload = JSON.parse(payloadJson);
    handlers.forEach(function (entry, id) {
      if (entry.event !== event) return;
      try {
        entry.handler({ event: event, id: id, payload: payload });
      } catch (error) {
        console.error(error);
      }
    });
  }

  Object.defineProperty(window, '__VELTA_IPC__', {
    value: Object.freeze({ invoke: invoke, listen: listen, unlisten: unlisten, dispatch: dispatch }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
