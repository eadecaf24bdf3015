// Runs in every remaining window after one has closed. Window labels cannot
// hold quotes or backslashes, so the label is pasted in as it is.
(function () {
  const metadata = window[__QELVO_CONST_metadataObject__];
  if (metadata) {
    metadata.__windows = metadata.__windows.filter((w) => w.label !== "__QELVO_RAW_label__");
  }
})();
