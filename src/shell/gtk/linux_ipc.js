// The web view's own channel to the shell, run first and in the top frame only.
//
// WebKitGTK's script-message handler is reachable from every frame, including
// cross-origin frames inside the service's page, and does not tell the shell
// which frame posted. So every text from here starts with a secret that only
// this closure knows; the shell drops texts without it. The handler and its
// postMessage are taken now, before any page script could replace them, and
// the secret is never stored where page code could read it.
//
// Nor does the handler say which document posted: a document that is being
// replaced goes on running until the next one arrives. So each document draws
// an id of its own, sends it first thing, and puts it in front of everything
// it sends; the shell takes texts only from the document it shows.
(function () {
  const secret = __QELVO_CONST_secret__;
  const channel = __QELVO_CONST_channel__;
  const documentShown = __QELVO_CONST_documentShown__;
  const pageMessage = __QELVO_CONST_pageMessage__;
  const leftMouseDown = __QELVO_CONST_leftMouseDown__;
  const mouseMove = __QELVO_CONST_mouseMove__;

  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[channel];
  if (!handler) return;
  const post = handler.postMessage.bind(handler);

  const words = window.crypto.getRandomValues(new Uint32Array(2));
  const documentId = Array.from(words, (w) => w.toString(16).padStart(8, '0')).join('');
  function send(kind, text) {
    post(secret + documentId + kind + text);
  }

  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (s) {
        send(pageMessage, s);
      },
    }),
  });

  send(documentShown, '');
  // Back from the back-forward cache, the document is shown again as itself:
  // none of these scripts run anew. Page code can dispatch a pageshow of its
  // own, but not a trusted one.
  window.addEventListener(
    'pageshow',
    (e) => {
      if (e.isTrusted && e.persisted) send(documentShown, '');
    },
    true
  );

  // For the shell's own resize handles on undecorated windows.
  window.addEventListener('mousedown', (e) => {
    if (e.buttons === 1) send(pageMessage, leftMouseDown);
  });
  window.addEventListener('mousemove', () => {
    send(pageMessage, mouseMove);
  });
})();
