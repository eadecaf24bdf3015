// The WebView2 interfaces the program implements itself: the handlers the
// runtime calls back, and the environment options it reads. Declared in
// full; the rules are in webview2_abi.h.
#pragma once

#include "shell/win32/webview2_abi_base.h"

namespace qelvo::shell::win32::wv2 {

// Handlers: implemented by the program, called by the runtime. Each has one
// method, Invoke, at slot 3.

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // The id an implementation's QueryInterface has to recognise, beside that of IUnknown. The
  // compiler checks nothing here: a changed digit still builds, but the runtime's query then finds
  // no match.
  static constexpr GUID kIid{
      0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
  // IUnknown fills slots 0 to 2, so the first method declared here becomes slot 3. By the COM rule
  // for input pointers, result is lent for the length of the call: an implementation that keeps it
  // calls AddRef, and it looks at error_code before using it.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code,
                                           ICoreWebView2Environment* result) = 0;  // 3
};

// Same shape as the environment handler above, yet a separate interface with its own id; the two
// share no base but IUnknown, so one cannot stand in for the other.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr GUID kIid{
      0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code,
                                           ICoreWebView2Controller* result) = 0;  // 3
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr GUID kIid{
      0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
  // The id string belongs to the caller and has to be copied if it is needed after Invoke returns.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, LPCWSTR id) = 0;  // 3
};

struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  static constexpr GUID kIid{
      0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
  // The script's value arrives as JSON text, not as the bare value: a script that yields the
  // string ab gives four characters here, the quotes included. It has to be parsed or copied
  // before the call returns.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, LPCWSTR result_json) = 0;  // 3
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
  // Both pointers are lent for the call. The base header merely forward-declares the args type, so
  // an implementation that reads the message also includes webview2_abi_args.h.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
  // To stop the navigation, an implementation calls put_Cancel on args before it returns; a
  // decision reached later has no effect on this navigation.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x364471e7, 0xf2be, 0x4910, {0xbd, 0xba, 0xd7, 0x20, 0x77, 0xd5, 0x1c, 0x4b}};
  // The args declare placeholders alone, so the arrival of the event is all the information an
  // implementation gets from it.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ContentLoadingEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
  // ProcessFailedKind has a fixed 32-bit underlying type and can hold a number outside its list,
  // so a switch over the kind needs a default branch.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

struct ICoreWebView2WindowCloseRequestedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x5c19e9e0, 0x092f, 0x486b, {0xaf, 0xfa, 0xca, 0x82, 0x31, 0x91, 0x30, 0x39}};
  // The args are typed as bare IUnknown and offer nothing to read; the sender tells which web view
  // asked.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2FocusChangedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x05ea24bd, 0x6452, 0x4926, {0x90, 0x14, 0x4b, 0x82, 0xb4, 0x98, 0x13, 0x5d}};
  // The sender is the controller, not the web view. Gaining and losing focus share this handler
  // type and Invoke does not say which happened, so the object registered for each event has to
  // know it.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender, IUnknown* args) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
  // The substitute response is handed over through put_Response on args, during this call.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// Raised on the environment, not on the web view.
struct ICoreWebView2BrowserProcessExitedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0xfa504257, 0xa216, 0x4911, {0xa8, 0x60, 0xfe, 0x88, 0x25, 0x71, 0x28, 0x61}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Environment* sender,
                                           ICoreWebView2BrowserProcessExitedEventArgs* args) = 0;
};

// ---------------------------------------------------------------------------
// Environment options: implemented by the program (all 11 slots).

struct ICoreWebView2EnvironmentOptions : IUnknown {
  // Here the runtime is the caller, so no slot can be a placeholder. The count is 3 methods of
  // IUnknown plus 8 below, a getter and a setter for each of four properties.
  static constexpr GUID kIid{
      0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
  // A string returned this way passes to the caller, which frees it with CoTaskMemFree. An
  // implementation therefore hands out a fresh CoTaskMemAlloc copy, not a pointer into its own
  // storage.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;      // 3
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;      // 4
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;                        // 5
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;                        // 6
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;  // 8
  // Slots 9 and 10 close the table. BOOL is a 32-bit integer, so the getter writes four bytes
  // through allow, unlike a C++ bool.
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

}  // namespace qelvo::shell::win32::wv2
