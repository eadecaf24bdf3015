// The ground every WebView2 declaration of ours stands on: the slot
// placeholder, the event token, the enums and the forward declarations.
// The rules for every file of these declarations are in webview2_abi.h.
#pragma once

#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

#include <cstdint>

namespace qelvo::shell::win32::wv2 {

// Placeholder for a slot we never call. The runtime's real method there has
// another signature; it is never reached through this name.
#define QELVO_WV2_SLOT(n) virtual HRESULT STDMETHODCALLTYPE slot_##n() = 0

// EventRegistrationToken: one signed 64-bit value, written by add_* and
// passed back by value to remove_*.
struct EventToken {
  int64_t value;
};
static_assert(sizeof(EventToken) == 8);

enum MoveFocusReason : int32_t {
  kMoveFocusProgrammatic = 0,
  kMoveFocusNext = 1,
  kMoveFocusPrevious = 2,
};

enum WebResourceContext : int32_t {
  kWebResourceContextAll = 0,
};

// Which of the runtime's processes failed (ProcessFailed). A runtime that
// knows more kinds than these may still send them.
enum ProcessFailedKind : int32_t {
  kBrowserProcessExited = 0,
  kRenderProcessExited = 1,
  kRenderProcessUnresponsive = 2,
  kFrameRenderProcessExited = 3,
  kUtilityProcessExited = 4,
  kSandboxHelperProcessExited = 5,
  kGpuProcessExited = 6,
  kPpapiPluginProcessExited = 7,
  kPpapiBrokerProcessExited = 8,
  kUnknownProcessExited = 9,
};

// How the browser process ended (BrowserProcessExited).
enum BrowserProcessExitKind : int32_t {
  kBrowserProcessExitNormal = 0,
  kBrowserProcessExitFailed = 1,
};

enum PreferredColorScheme : int32_t {
  kColorSchemeAuto = 0,
  kColorSchemeLight = 1,
  kColorSchemeDark = 2,
};

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2Profile;
struct ICoreWebView2BrowserProcessExitedEventArgs;

}  // namespace qelvo::shell::win32::wv2
