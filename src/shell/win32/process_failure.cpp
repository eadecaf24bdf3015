#include "shell/win32/process_failure.h"

#include "shell/html_text.h"
#include "shell/win32/system_functions.h"

namespace qelvo::shell::win32 {

EngineProcess engine_process_of(wv2::ProcessFailedKind kind) {
  switch (kind) {
    case wv2::kBrowserProcessExited:
      // The web view is closed with it; only a new one shows anything.
      return EngineProcess::kEngine;
    case wv2::kRenderProcessExited:
      return EngineProcess::kContent;
    case wv2::kRenderProcessUnresponsive:
      return EngineProcess::kContentHung;
    default:
      // A frame's renderer, graphics, utilities and kinds newer than us:
      // the top-level document lives on, and the runtime starts the
      // process again where it needs one.
      return EngineProcess::kHelper;
  }
}

std::wstring stopped_page_html(const std::string& service_address) {
  const std::string address = escape_html(service_address);
  const std::string html = std::string(R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><meta name="color-scheme" content="light dark">
<title>)") + stopped_page::kHeading +
                           R"(</title>
<style>
  body { font: 16px/1.5 "Segoe UI", sans-serif; margin: 0; padding: 4em 2em; }
  main { max-width: 34em; margin: 0 auto; }
  .detail { font-size: 0.85em; word-break: break-word; }
  a.button { display: inline-block; margin: 1em 0; padding: 0.55em 1.6em; border-radius: 6px;
             background: #2563eb; color: #ffffff; font-weight: 600; text-decoration: none; }
</style></head>
<body><main>
<h1>)" + stopped_page::kHeading +
                           "</h1>\n<p>" + stopped_page::kReason + "</p>\n<p class=\"detail\">" +
                           address + "</p>\n<p><a class=\"button\" href=\"" + address + "\">" +
                           stopped_page::kButton + "</a></p>\n<p class=\"detail\">" +
                           stopped_page::kNote + "</p>\n</main></body></html>\n";
  return to_wide(html);
}

}  // namespace qelvo::shell::win32
