// What the runtime hands to the program's handlers with each event, and the
// response it takes back. The rules for these declarations are in
// webview2_abi.h.
#pragma once

#include "shell/win32/webview2_abi_base.h"

namespace qelvo::shell::win32::wv2 {

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;              // 3
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;      // 4
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;  // 5
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;     // 3
  QELVO_WV2_SLOT(4);                                              // get_IsUserInitiated
  QELVO_WV2_SLOT(5);                                              // get_IsRedirected
  QELVO_WV2_SLOT(6);                                              // get_RequestHeaders
  QELVO_WV2_SLOT(7);                                              // get_Cancel
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;  // 8
};

// ContentLoading: a new document starts to load, before any of its content
// or scripts; never for a navigation inside the same document.
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x0c8a1275, 0x9b6b, 0x4901, {0x87, 0xad, 0x70, 0xdf, 0x25, 0xba, 0xfa, 0x6e}};
  QELVO_WV2_SLOT(3);  // get_IsErrorPage
  QELVO_WV2_SLOT(4);  // get_NavigationId
};

// The richer facts of ICoreWebView2ProcessFailedEventArgs2 are not needed:
// the kind alone says what to do.
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;  // 3
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
  QELVO_WV2_SLOT(3);  // get_Request
  QELVO_WV2_SLOT(4);  // get_Response
  virtual HRESULT STDMETHODCALLTYPE
  put_Response(ICoreWebView2WebResourceResponse* response) = 0;  // 5
};

// The browser process of an environment has ended, with all the runtime's
// processes of it, and has let go of the user data folder.
struct ICoreWebView2BrowserProcessExitedEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x1f00663f, 0xaf8c, 0x4782, {0x9c, 0xdd, 0xdd, 0x01, 0xc5, 0x2e, 0x34, 0xcb}};
  virtual HRESULT STDMETHODCALLTYPE
  get_BrowserProcessExitKind(BrowserProcessExitKind* kind) = 0;                 // 3
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* process) = 0;  // 4
};

// Only ever handed from the environment back to the runtime.
struct ICoreWebView2WebResourceResponse : IUnknown {
  static constexpr GUID kIid{
      0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
};

}  // namespace qelvo::shell::win32::wv2
