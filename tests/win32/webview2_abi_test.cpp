// Our WebView2 declarations put each method we call at the slot the runtime
// has it in. The slot numbers below are taken from the interface tables, not
// from the header, so a miscounted placeholder shows up here: every call goes
// through a vtable whose entry N only records N.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

#include "shell/win32/webview2_abi.h"

namespace qelvo::shell::win32::wv2 {
namespace {

int called_slot = -1;

template <int N>
HRESULT STDMETHODCALLTYPE record_slot(void*) {
  called_slot = N;
  return S_OK;
}

using Entry = HRESULT(STDMETHODCALLTYPE*)(void*);

template <int... N>
constexpr std::array<Entry, sizeof...(N)> make_table(std::integer_sequence<int, N...>) {
  return {&record_slot<N>...};
}

const auto kTable = make_table(std::make_integer_sequence<int, 120>{});

// An object as COM lays it out: a pointer to its vtable first.
struct FakeObject {
  const Entry* vtable = kTable.data();
};

template <typename Interface>
int slot_of(const std::function<void(Interface*)>& call) {
  FakeObject object;
  called_slot = -1;
  call(reinterpret_cast<Interface*>(&object));
  return called_slot;
}

struct Case {
  const char* method;
  int slot;
  std::function<int()> slot_called;
};

template <typename Interface>
Case on(const char* method, int slot, std::function<void(Interface*)> call) {
  return {method, slot, [call] { return slot_of<Interface>(call); }};
}

TEST(WebView2Declarations, EveryMethodWeCallSitsInItsSlot) {
  EventToken token{};
  RECT bounds{};
  const Case cases[] = {
      on<ICoreWebView2Environment>(
          "CreateCoreWebView2Controller", 3,
          [](auto* i) { i->CreateCoreWebView2Controller(nullptr, nullptr); }),
      on<ICoreWebView2Environment>(
          "CreateWebResourceResponse", 4,
          [](auto* i) { i->CreateWebResourceResponse(nullptr, 0, nullptr, nullptr, nullptr); }),
      on<ICoreWebView2Controller>("put_IsVisible", 4, [](auto* i) { i->put_IsVisible(TRUE); }),
      on<ICoreWebView2Controller>("put_Bounds", 6, [&](auto* i) { i->put_Bounds(bounds); }),
      on<ICoreWebView2Controller>("MoveFocus", 12,
                                  [](auto* i) { i->MoveFocus(kMoveFocusProgrammatic); }),
      on<ICoreWebView2Controller>("add_GotFocus", 15,
                                  [&](auto* i) { i->add_GotFocus(nullptr, &token); }),
      on<ICoreWebView2Controller>("add_LostFocus", 17,
                                  [&](auto* i) { i->add_LostFocus(nullptr, &token); }),
      on<ICoreWebView2Controller>("NotifyParentWindowPositionChanged", 23,
                                  [](auto* i) { i->NotifyParentWindowPositionChanged(); }),
      on<ICoreWebView2Controller>("Close", 24, [](auto* i) { i->Close(); }),
      on<ICoreWebView2Controller>("get_CoreWebView2", 25,
                                  [](auto* i) { i->get_CoreWebView2(nullptr); }),
      on<ICoreWebView2_13>("get_Settings", 3, [](auto* i) { i->get_Settings(nullptr); }),
      on<ICoreWebView2_13>("get_Source", 4, [](auto* i) { i->get_Source(nullptr); }),
      on<ICoreWebView2_13>("Navigate", 5, [](auto* i) { i->Navigate(nullptr); }),
      on<ICoreWebView2_13>("add_NavigationStarting", 7,
                           [&](auto* i) { i->add_NavigationStarting(nullptr, &token); }),
      on<ICoreWebView2_13>(
          "AddScriptToExecuteOnDocumentCreated", 27,
          [](auto* i) { i->AddScriptToExecuteOnDocumentCreated(nullptr, nullptr); }),
      on<ICoreWebView2_13>("ExecuteScript", 29,
                           [](auto* i) { i->ExecuteScript(nullptr, nullptr); }),
      on<ICoreWebView2_13>("add_WebMessageReceived", 34,
                           [&](auto* i) { i->add_WebMessageReceived(nullptr, &token); }),
      on<ICoreWebView2_13>("add_WebResourceRequested", 55,
                           [&](auto* i) { i->add_WebResourceRequested(nullptr, &token); }),
      on<ICoreWebView2_13>(
          "AddWebResourceRequestedFilter", 57,
          [](auto* i) { i->AddWebResourceRequestedFilter(nullptr, kWebResourceContextAll); }),
      on<ICoreWebView2_13>("add_WindowCloseRequested", 59,
                           [&](auto* i) { i->add_WindowCloseRequested(nullptr, &token); }),
      on<ICoreWebView2_13>("get_Profile", 105, [](auto* i) { i->get_Profile(nullptr); }),
      on<ICoreWebView2Profile>("put_PreferredColorScheme", 9,
                               [](auto* i) { i->put_PreferredColorScheme(kColorSchemeDark); }),
      on<ICoreWebView2Settings5>("put_IsStatusBarEnabled", 10,
                                 [](auto* i) { i->put_IsStatusBarEnabled(FALSE); }),
      on<ICoreWebView2Settings5>("put_AreDevToolsEnabled", 12,
                                 [](auto* i) { i->put_AreDevToolsEnabled(FALSE); }),
      on<ICoreWebView2Settings5>("put_AreDefaultContextMenusEnabled", 14,
                                 [](auto* i) { i->put_AreDefaultContextMenusEnabled(TRUE); }),
      on<ICoreWebView2Settings5>("put_IsZoomControlEnabled", 18,
                                 [](auto* i) { i->put_IsZoomControlEnabled(FALSE); }),
      on<ICoreWebView2Settings5>("put_UserAgent", 22, [](auto* i) { i->put_UserAgent(nullptr); }),
      on<ICoreWebView2Settings5>("put_AreBrowserAcceleratorKeysEnabled", 24,
                                 [](auto* i) { i->put_AreBrowserAcceleratorKeysEnabled(FALSE); }),
      on<ICoreWebView2Settings5>("put_IsPinchZoomEnabled", 30,
                                 [](auto* i) { i->put_IsPinchZoomEnabled(FALSE); }),
      on<ICoreWebView2WebMessageReceivedEventArgs>(
          "TryGetWebMessageAsString", 5, [](auto* i) { i->TryGetWebMessageAsString(nullptr); }),
      on<ICoreWebView2NavigationStartingEventArgs>("get_Uri", 3,
                                                   [](auto* i) { i->get_Uri(nullptr); }),
      on<ICoreWebView2NavigationStartingEventArgs>("put_Cancel", 8,
                                                   [](auto* i) { i->put_Cancel(FALSE); }),
      on<ICoreWebView2WebResourceRequestedEventArgs>("put_Response", 5,
                                                     [](auto* i) { i->put_Response(nullptr); }),
      // The ones the runtime calls on our objects.
      on<ICoreWebView2EnvironmentOptions>(
          "get_AdditionalBrowserArguments", 3,
          [](auto* i) { i->get_AdditionalBrowserArguments(nullptr); }),
      on<ICoreWebView2EnvironmentOptions>("get_Language", 5,
                                          [](auto* i) { i->get_Language(nullptr); }),
      on<ICoreWebView2EnvironmentOptions>(
          "get_TargetCompatibleBrowserVersion", 7,
          [](auto* i) { i->get_TargetCompatibleBrowserVersion(nullptr); }),
      on<ICoreWebView2EnvironmentOptions>(
          "put_AllowSingleSignOnUsingOSPrimaryAccount", 10,
          [](auto* i) { i->put_AllowSingleSignOnUsingOSPrimaryAccount(FALSE); }),
      on<ICoreWebView2WebMessageReceivedEventHandler>("Invoke", 3,
                                                      [](auto* i) { i->Invoke(nullptr, nullptr); }),
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.slot_called(), c.slot) << c.method;
  }
}

}  // namespace
}  // namespace qelvo::shell::win32::wv2
