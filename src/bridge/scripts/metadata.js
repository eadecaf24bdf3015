// Which windows exist, as the shell knew them when this web view was made.
// The object stays mutable: the shell drops closed windows from __windows.
(function () {
  const metadataName = __QELVO_CONST_metadataObject__;
  const labels = __QELVO_CONST_windowLabels__;
  const currentLabel = __QELVO_CONST_currentLabel__;

  Object.defineProperty(window, metadataName, {
    value: {
      __windows: labels.map((label) => ({ label: label })),
      __currentWindow: { label: currentLabel },
    },
  });
})();
