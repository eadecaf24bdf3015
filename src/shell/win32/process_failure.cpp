#include "shell/win32/process_failure.h"

#include "shell/html_text.h"
#include "shell/win32/system_functions.h"
#include "shell/words.h"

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
  // The page's words, in the user's language.
  const std::string heading = escape_html(words::tr(stopped_page::kHeading));
  const std::string reason = escape_html(words::tr(stopped_page::kReason));
  const std::string button = escape_html(words::tr(stopped_page::kButton));
  const std::string note = escape_html(words::tr(stopped_page::kNote));
  const std::string lang = escape_html(words::language_tag());
  const std::string html =
      std::string(R"(<!DOCTYPE html>
<html lang=")") +
      lang + R"("><head><meta charset="utf-8"><meta name="color-scheme" content="light dark">
<title>)" +
      heading +
      R"(</title>
<style>
  body { font: 16px/1.5 "Segoe UI", sans-serif; margin: 0; padding: 4em 2em; }
  main { max-width: 34em; margin: 0 auto; }
  .detail { font-size: 0.85em; word-break: break-word; }
  a.button { display: inline-block; margin: 1em 0; padding: 0.55em 1.6em; border-radius: 6px;
             background: #2563eb; color: #ffffff; font-weight: 600; text-decoration: none; }
</style></head>
<body><main>
<h1>)" +
      heading + "</h1>\n<p>" + reason + "</p>\n<p class=\"detail\">" + address +
      "</p>\n<p><a class=\"button\" href=\"" + address + "\">" + button +
      "</a></p>\n<p class=\"detail\">" + note + "</p>\n</main></body></html>\n";
  return to_wide(html);
}

}  // namespace qelvo::shell::win32
