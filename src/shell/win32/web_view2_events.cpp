// The runtime's events on the web view: the page's messages, its commits,
// the failures of the runtime's processes, and the requests for local
// content. Registered once the web view exists (add_handlers).
#include <objbase.h>

#include <string>
#include <variant>

#include "shell/content_source.h"
#include "shell/origin_strip.h"
#include "shell/page_channel.h"
#include "shell/win32/com_objects.h"
#include "shell/win32/process_failure.h"
#include "shell/win32/runtime_calls.h"
#include "shell/win32/system_functions.h"
#include "shell/win32/web_view2.h"

namespace qelvo::shell::win32 {

Result<void, std::string> WebView2::add_handlers(const WindowSpec& plan) {
  wv2::EventToken token{};
  auto done =
      step(web_view_->add_WebMessageReceived(
               make_callback<wv2::ICoreWebView2WebMessageReceivedEventHandler>(
                   [this, alive = alive_](wv2::ICoreWebView2*,
                                          wv2::ICoreWebView2WebMessageReceivedEventArgs* args) {
                     return *alive ? on_web_message(args) : S_OK;
                   })
                   .get(),
               &token),
           "the message handler could not be registered");
  if (!done) return done;

  // The runtime's commit: from here on the old document is gone from sight,
  // though it may go on posting until the new one replaces it.
  done = step(web_view_->add_ContentLoading(
                  make_callback<wv2::ICoreWebView2ContentLoadingEventHandler>(
                      [this, alive = alive_](wv2::ICoreWebView2*,
                                             wv2::ICoreWebView2ContentLoadingEventArgs*) {
                        if (*alive) on_content_loading();
                        return S_OK;
                      })
                      .get(),
                  &token),
              "the content-loading handler could not be registered");
  if (!done) return done;

  done = step(web_view_->add_ProcessFailed(
                  make_callback<wv2::ICoreWebView2ProcessFailedEventHandler>(
                      [this, alive = alive_](wv2::ICoreWebView2*,
                                             wv2::ICoreWebView2ProcessFailedEventArgs* args) {
                        wv2::ProcessFailedKind kind{};
                        if (*alive && args && SUCCEEDED(args->get_ProcessFailedKind(&kind))) {
                          on_process_failed(kind);
                        }
                        return S_OK;
                      })
                      .get(),
                  &token),
              "the process-failure handler could not be registered");
  if (!done) return done;

  // Every navigation is allowed, whatever its address.
  done = step(web_view_->add_NavigationStarting(
                  make_callback<wv2::ICoreWebView2NavigationStartingEventHandler>(
                      [this, alive = alive_](wv2::ICoreWebView2*,
                                             wv2::ICoreWebView2NavigationStartingEventArgs* args) {
                        LPWSTR uri = nullptr;
                        if (args && SUCCEEDED(args->get_Uri(&uri))) {
                          const std::string address = take_text(uri);
                          if (*alive) on_navigation_starting(address);
                        }
                        return S_OK;
                      })
                      .get(),
                  &token),
              "the navigation handler could not be registered");
  if (!done) return done;

  // The runtime matches filters with `*` as the only wildcard, so this takes
  // every address under the local-content host (qelvo.localhost) and nothing
  // of the service's.
  const std::wstring filter = std::wstring(plan.local_content_over_http ? L"http" : L"https") +
                              L"://" + to_wide(kLocalContentScheme) + L".*";
  done = step(web_view_->AddWebResourceRequestedFilter(filter.c_str(), wv2::kWebResourceContextAll),
              "the local-content filter could not be added");
  if (!done) return done;
  return step(
      web_view_->add_WebResourceRequested(
          make_callback<wv2::ICoreWebView2WebResourceRequestedEventHandler>(
              [this, alive = alive_](wv2::ICoreWebView2*,
                                     wv2::ICoreWebView2WebResourceRequestedEventArgs* args) {
                return *alive ? on_resource_requested(args) : S_OK;
              })
              .get(),
          &token),
      "the local-content handler could not be registered");
}

HRESULT WebView2::on_web_message(wv2::ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR raw = nullptr;
  // Anything but a string is no bridge message: dropped unanswered.
  if (!args || FAILED(args->TryGetWebMessageAsString(&raw)) || !raw) {
    if (raw) CoTaskMemFree(raw);
    return S_OK;
  }
  const std::string frame = take_text(raw);
  // The address of the document that posted, which is not always the one
  // the web view's Source names: that moves on while a navigation is still
  // on its way, and the old document goes on posting meanwhile.
  LPWSTR source = nullptr;
  if (FAILED(args->get_Source(&source)) || !source) return S_OK;
  auto outcome = documents_.receive(frame, take_text(source));
  if (auto* shown = std::get_if<DocumentShown>(&outcome)) {
    window_.show_document(std::move(*shown));
  } else if (auto* text = std::get_if<std::string>(&outcome)) {
    if (*text == kMouseMoveMessage || *text == kLeftMouseDownMessage) {
      window_.on_mouse_report(*text == kLeftMouseDownMessage);
    } else {
      window_.deliver_page_message(std::move(*text));
    }
  }
  return S_OK;
}

void WebView2::on_content_loading() {
  // The runtime moves Source to the new document's address before this
  // event (SourceChanged comes first), which is what a commit names.
  LPWSTR source = nullptr;
  std::string address;
  if (SUCCEEDED(web_view_->get_Source(&source))) address = take_text(source);
  // The program's own page is no other site, whatever Source says of it.
  window_.show_origin_strip(stopped_page_up_ ? std::nullopt : origin_strip(address, &service_url_));
  window_.show_document(documents_.committed(std::move(address)));
}

void WebView2::load_service() {
  if (web_view_) web_view_->Navigate(to_wide(service_address_).c_str());
}

void WebView2::on_navigation_starting(const std::string& address) {
  // The stopped page has no script and one link, to the service: a
  // navigation there from it is the user pressing its Reload.
  if (stopped_page_up_ && address == service_address_) {
    stopped_page_up_ = false;
    window_.user_reloaded();
  }
}

HRESULT WebView2::show_stopped_page() {
  stopped_page_up_ = true;
  window_.show_origin_strip(std::nullopt);
  return web_view_->NavigateToString(stopped_page_html(service_address_).c_str());
}

void WebView2::watch_browser_exit() {
  environment5_ = environment_.query<wv2::ICoreWebView2Environment5>();
  if (!environment5_) return;
  const HRESULT added = environment5_->add_BrowserProcessExited(
      make_callback<wv2::ICoreWebView2BrowserProcessExitedEventHandler>(
          [this, alive = alive_](wv2::ICoreWebView2Environment*,
                                 wv2::ICoreWebView2BrowserProcessExitedEventArgs* args) {
            wv2::BrowserProcessExitKind kind = wv2::kBrowserProcessExitNormal;
            if (args) args->get_BrowserProcessExitKind(&kind);
            if (*alive) on_browser_exited(kind);
            return S_OK;
          })
          .get(),
      &browser_exit_token_);
  if (FAILED(added)) environment5_.reset();
}

void WebView2::on_browser_exited(wv2::BrowserProcessExitKind kind) {
  browser_gone_ = true;
  // A crash: this may be the first of the runtime's two reports of it.
  if (kind == wv2::kBrowserProcessExitFailed) on_process_failed(wv2::kBrowserProcessExited);
  window_.on_browser_gone();
}

void WebView2::on_process_failed(wv2::ProcessFailedKind kind) {
  const EngineProcess process = engine_process_of(kind);
  if (process == EngineProcess::kEngine) {
    if (browser_lost_) return;
    browser_lost_ = true;
  }
  // The document died with its process, or hangs and is about to be
  // replaced: its listener record, a close veto among them, is out of force.
  if (process != EngineProcess::kHelper) window_.show_document(documents_.set_aside());
  const Recovery recovery = window_.process_ended({process, /*requested=*/false});
  const bool engine_gone = process == EngineProcess::kEngine;
  switch (recovery) {
    case Recovery::kReload:
      web_view_->Reload();
      break;
    case Recovery::kRecreate:
      window_.restart_web_view(FirstPage::kService);
      break;
    case Recovery::kShowStoppedPage:
      if (engine_gone) {
        window_.restart_web_view(FirstPage::kStoppedPage);
      } else {
        show_stopped_page();
      }
      break;
    case Recovery::kNone:
      break;
  }
}

HRESULT WebView2::on_resource_requested(wv2::ICoreWebView2WebResourceRequestedEventArgs* args) {
  // The program embeds no content of its own: every local-content request
  // is answered as not found.
  if (!args || !environment_) return S_OK;
  ComPtr<wv2::ICoreWebView2WebResourceResponse> response;
  if (SUCCEEDED(environment_->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"",
                                                        response.put())) &&
      response) {
    args->put_Response(response.get());
  }
  return S_OK;
}
}  // namespace qelvo::shell::win32
