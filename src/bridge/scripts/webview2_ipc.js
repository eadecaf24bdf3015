// The web view's own channel to the shell on Windows, run first.
//
// WebView2 hands the shell only messages posted by the top document through
// its own message event, so no secret is needed here, unlike on Linux. The
// runtime's postMessage is taken now, before any page script could replace it.
(function () {
  const leftMouseDown = __QELVO_CONST_leftMouseDown__;
  const mouseMove = __QELVO_CONST_mouseMove__;

  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  const post = webview.postMessage.bind(webview);

  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (s) {
        post(s);
      },
    }),
  });

  // For the shell's own resize handles on undecorated windows.
  window.addEventListener('mousedown', (e) => {
    if (e.buttons === 1) post(leftMouseDown);
  });
  window.addEventListener('mousemove', () => {
    post(mouseMove);
  });
})();
