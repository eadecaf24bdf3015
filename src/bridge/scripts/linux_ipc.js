// The web view's own channel to the shell, run first and in the top frame only.
//
// WebKitGTK's script-message handler is reachable from every frame, including
// cross-origin frames inside the service's page, and does not tell the shell
// which frame posted. So every text from here starts with a secret that only
// this closure knows; the shell drops texts without it. The handler and its
// postMessage are taken now, before any page script could replace them, and
// the secret is never stored where page code could read it.
(function () {
  const secret = __QELVO_CONST_secret__;
  const channel = __QELVO_CONST_channel__;
  const leftMouseDown = __QELVO_CONST_leftMouseDown__;
  const mouseMove = __QELVO_CONST_mouseMove__;

  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[channel];
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  function send(text) {
    post(secret + text);
  }

  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (s) {
        send(s);
      },
    }),
  });

  // For the shell's own resize handles on undecorated windows.
  window.addEventListener('mousedown', (e) => {
    if (e.buttons === 1) send(leftMouseDown);
  });
  window.addEventListener('mousemove', () => {
    send(mouseMove);
  });
})();
