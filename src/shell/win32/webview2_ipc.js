// The web view's own channel to the shell on Windows, run first.
//
// WebView2 hands the shell only messages posted by the top document through
// its own message event, each with the address of the document that posted
// it, so no secret is needed here, unlike on Linux. The runtime's postMessage
// is taken now, before any page script could replace it.
//
// The event does not say which document posted, though: a document that is
// being replaced goes on running until the next one arrives. So each document
// draws an id of its own, sends it first thing, and puts it in front of
// everything it sends; the shell takes texts only from the document it shows.
(function () {
  const documentShown = __QELVO_CONST_documentShown__;
  const pageMessage = __QELVO_CONST_pageMessage__;
  const leftMouseDown = __QELVO_CONST_leftMouseDown__;
  const mouseMove = __QELVO_CONST_mouseMove__;

  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  const post = webview.postMessage.bind(webview);

  const words = window.crypto.getRandomValues(new Uint32Array(2));
  const documentId = Array.from(words, (w) => w.toString(16).padStart(8, '0')).join('');
  function send(kind, text) {
    post(documentId + kind + text);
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
