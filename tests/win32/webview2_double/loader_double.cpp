// A stand-in for WebView2Loader.dll and the runtime behind it, built from the
// program's own declarations. Under Wine there is no WebView2 runtime; this
// library takes its place beside a test copy of QelvoChat.exe. It records
// every call the program makes, in order, and plays a scripted page.
// Built with QELVO_DOUBLE_AS_RUNTIME it is the runtime's own
// EmbeddedBrowserWebView.dll instead, for fake runtime installs that the
// program has to find by itself.
//
//   QELVO_WEBVIEW2_DOUBLE_LOG     file that receives one line per call
//   QELVO_WEBVIEW2_DOUBLE_SCRIPT  the page's script, one step per line:
//     fail environment|runtime|controller|script|settings5   (read at load)
//     fail-call <call>   that call answers E_FAIL (read at load), e.g.
//                        fail-call put_IsVisible
//     request <uri>      the page asks for a resource: the request handler
//                        hears of it only when a filter matches, as in the
//                        runtime (`*` matches any run of characters)
//     early close-window  WM_CLOSE while the controller is being created
//     with runtime-window  (read at load) the web view has a child window of
//                        its own, as the runtime's has: it fills the bounds,
//                        takes the focus on MoveFocus, reports its focus
//                        changes through GotFocus/LostFocus, and has a drop
//                        target of its own that records what reaches it
//                        ("runtime DragEnter" ...)
//     post <text>        a string message of the shown document, framed as
//                        the web view's own script frames it (\uXXXX and a
//                        doubled backslash are decoded)
//     post-previous <text>  the same from the document shown before
//     post-json <json>   a message that is not a string
//     wait <text>        until an ExecuteScript text contains <text>
//     wait-call <call>   until a call that starts with <call> is made after
//                        the step before this one
//     sleep <ms>
//     navigate <uri>     the page starts a navigation: the web view's Source
//                        moves to <uri> at once, the shown document stays
//     load <uri>         a new document at <uri> starts loading: Source moves
//                        there and ContentLoading is raised; the document
//                        has not run a script yet, the old one still posts
//     commit <uri>       load <uri>, then the new document says it is shown
//                        (the program's own navigation commits before step one)
//     claim <uri>        a document at <uri> that the window never loaded
//                        (a popup that reached the channel) says it is shown
//     claim-previous     the document shown before (still posting after a
//                        load) says it is shown, under an id its page code
//                        made up; post-claimer then posts as it
//     post-claimer <text>  a string message of that document
//     shown              the shown document says who it is again
//     page-close         the page asks to close its window
//     close-window       WM_CLOSE to the parent window (the close box)
//     focus | blur       the web view gains or loses the focus
//     resize <w> <h>     the parent window gets a new outer size
//     close-box          a click on the parent window's close box
//     strip              records the origin strip above the web view, as
//                        "strip <shown 0|1> <left> <top> <right> <bottom>
//                        <its text> warning=<0|1> button=<text>" in the
//                        parent's client coordinates, or "strip none"
//     strip-back         a click on the strip's button
//     process-failed <kind>  one of the runtime's processes fails: ProcessFailed
//                        with that kind (0 the browser: the controller is then
//                        closed, as the runtime's is; 1 the page's renderer;
//                        2 it hangs; 6 the GPU ...). Reload commits the page's
//                        address again; a web view's first Navigate commits.
//     browser-exited <kind>  the environment's browser process has ended:
//                        BrowserProcessExited with that exit kind (0 normal,
//                        1 failed: the controller is then closed, as on a crash)
// The steps start once the program has navigated.
#include <windows.h>
// After windows.h, which it needs.
#include <ole2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../desktop_input.h"
#include "../utf8_text.h"
#include "shell/win32/com_ptr.h"
#include "shell/win32/webview2_abi.h"

namespace {

using qelvo::shell::win32::ComPtr;
using qelvo::win32_test::utf8;
using qelvo::win32_test::wide;
namespace wv2 = qelvo::shell::win32::wv2;

// A slot the program never calls; `U(n);` keeps its place in the vtable.
#define U(n)                                      \
  HRESULT STDMETHODCALLTYPE slot_##n() override { \
    return E_NOTIMPL;                             \
  }                                               \
  static_assert(true)

std::wstring environment_variable(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  if (length == 0 || length >= 4096) return {};
  return std::wstring(value, length);
}

// One line per call: line breaks and backslashes escaped.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string text_or_null(LPCWSTR text) {
  return text ? "\"" + escaped(utf8(text)) + "\"" : "null";
}

// Every call so far, for `wait-call`.
std::vector<std::string>& recorded() {
  static auto* calls = new std::vector<std::string>();
  return *calls;
}

void record(const std::string& line) {
  recorded().push_back(line);
  const std::wstring path = environment_variable(L"QELVO_WEBVIEW2_DOUBLE_LOG");
  if (path.empty()) return;
  std::ofstream(path.c_str(), std::ios::app | std::ios::binary) << line << '\n';
}

LPWSTR hand_out(const std::wstring& text) {
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!copy) return nullptr;
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = L'\0';
  return copy;
}

// --- the scripted page -------------------------------------------------

struct Step {
  std::string action;
  std::string argument;
  // Put in by the runtime itself (the commit after a navigation or a
  // reload), not by the script: a `wait-call` looks on from the script's own
  // step before it.
  bool injected = false;
};

struct Page {
  std::set<std::string> failures;  // and the other settings read at load
  std::set<std::string> failing_calls;
  std::deque<Step> steps;
  std::vector<std::string> executed;  // every ExecuteScript text
  size_t next_executed = 0;           // where the next `wait` looks from
  size_t next_call = 0;               // where the next `wait-call` looks from
  ULONGLONG sleep_until = 0;
  HWND parent = nullptr;
  HWND pump = nullptr;  // our message window: completions and the timer
  std::deque<std::function<void()>> posted;
  bool started = false;
};

Page& page() {
  static Page* state = [] {
    auto* loaded = new Page();
    const std::wstring path = environment_variable(L"QELVO_WEBVIEW2_DOUBLE_SCRIPT");
    if (!path.empty()) {
      std::ifstream file(path.c_str(), std::ios::binary);
      std::string line;
      while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t space = line.find(' ');
        Step step{line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)};
        if (step.action == "fail" || step.action == "early" || step.action == "with") {
          loaded->failures.insert(step.argument);
        } else if (step.action == "fail-call") {
          loaded->failing_calls.insert(step.argument);
        } else {
          loaded->steps.push_back(step);
        }
      }
    }
    return loaded;
  }();
  return *state;
}

bool failing(const char* what) {
  return page().failures.count(what) != 0;
}

// What a call answers: E_FAIL when the script says so.
HRESULT outcome_of(const std::string& call) {
  return page().failing_calls.count(call) != 0 ? E_FAIL : S_OK;
}

// An event registration: the handler kept for the page to call, a token of
// the event's own.
template <typename Handler>
HRESULT keep_handler(const std::string& call, Handler* handler, ComPtr<Handler>& kept,
                     wv2::EventToken* token, int64_t token_value) {
  record(call);
  kept = ComPtr<Handler>::share(handler);
  token->value = token_value;
  return outcome_of(call);
}

// The runtime's filter match: `*` stands for any run of characters, every
// other character for itself.
bool filter_matches(std::wstring_view filter, std::wstring_view uri) {
  if (filter.empty()) return uri.empty();
  if (filter.front() == L'*') {
    for (size_t skip = 0; skip <= uri.size(); ++skip) {
      if (filter_matches(filter.substr(1), uri.substr(skip))) return true;
    }
    return false;
  }
  return !uri.empty() && filter.front() == uri.front() &&
         filter_matches(filter.substr(1), uri.substr(1));
}

bool configured(const char* what) {
  return failing(what);
}

void run_steps();

constexpr UINT kRunPosted = WM_APP + 7;

LRESULT CALLBACK pump_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunPosted) {
    while (!page().posted.empty()) {
      auto task = std::move(page().posted.front());
      page().posted.pop_front();
      task();
    }
    return 0;
  }
  if (message == WM_TIMER) {
    run_steps();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Completions come later, from the message loop, as the runtime's do.
void post(std::function<void()> task) {
  Page& state = page();
  if (!state.pump) {
    WNDCLASSEXW pump_class{};
    pump_class.cbSize = sizeof(pump_class);
    pump_class.lpfnWndProc = pump_procedure;
    pump_class.hInstance = GetModuleHandleW(nullptr);
    pump_class.lpszClassName = L"QelvoWebView2Double";
    RegisterClassExW(&pump_class);
    state.pump = CreateWindowExW(0, L"QelvoWebView2Double", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  state.posted.push_back(std::move(task));
  PostMessageW(state.pump, kRunPosted, 0, 0);
}

// Text with \uXXXX escapes as UTF-16 units, unpaired surrogates and NULs too.
std::wstring decode(const std::string& text) {
  std::wstring out;
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      plain += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
      out += wide(plain);
      plain.clear();
      out += static_cast<wchar_t>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
      i += 5;
    } else {
      plain += text[i];
    }
  }
  return out + wide(plain);
}

// --- runtime objects ------------------------------------------------------

template <typename Interface>
class Object : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~Object() = default;
  HRESULT answer(REFIID id, void** object, std::initializer_list<GUID> ids) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(id, IID_IUnknown)) {
      *object = static_cast<Interface*>(this);
    } else {
      for (const GUID& known : ids) {
        if (IsEqualIID(id, known)) *object = static_cast<Interface*>(this);
      }
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

 private:
  ULONG references_ = 1;
};

class Settings final : public Object<wv2::ICoreWebView2Settings5> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (failing("settings5") && IsEqualIID(id, wv2::ICoreWebView2Settings5::kIid)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return answer(id, object,
                  {wv2::ICoreWebView2Settings::kIid, wv2::ICoreWebView2Settings2::kIid,
                   wv2::ICoreWebView2Settings3::kIid, wv2::ICoreWebView2Settings5::kIid});
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL on) override {
    return set("put_IsStatusBarEnabled", on);
  }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL on) override {
    return set("put_AreDevToolsEnabled", on);
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL on) override {
    return set("put_AreDefaultContextMenusEnabled", on);
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL on) override {
    return set("put_IsZoomControlEnabled", on);
  }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR agent) override {
    record("put_UserAgent " + text_or_null(agent));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL on) override {
    return set("put_AreBrowserAcceleratorKeysEnabled", on);
  }
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL on) override {
    return set("put_IsPinchZoomEnabled", on);
  }
  // Slots the program never calls.
  // clang-format off
  U(3); U(4); U(5); U(6); U(7); U(8); U(9); U(11); U(13); U(15);
  U(16); U(17); U(19); U(20); U(21); U(23); U(25); U(26); U(27); U(28);
  U(29);
  // clang-format on

 private:
  HRESULT set(const char* name, BOOL on) {
    record(std::string(name) + " " + std::to_string(on));
    return outcome_of(name);
  }
};

class Profile final : public Object<wv2::ICoreWebView2Profile> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {wv2::ICoreWebView2Profile::kIid});
  }
  HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(wv2::PreferredColorScheme scheme) override {
    record("put_PreferredColorScheme " + std::to_string(scheme));
    return S_OK;
  }
  // Slots the program never calls.
  // clang-format off
  U(3); U(4); U(5); U(6); U(7); U(8);
  // clang-format on
};

class MessageArgs final : public Object<wv2::ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageArgs(std::wstring source, bool is_string, std::wstring message)
      : source_(std::move(source)), is_string_(is_string), message_(std::move(message)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {wv2::ICoreWebView2WebMessageReceivedEventArgs::kIid});
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    *value = hand_out(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    *value = hand_out(message_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    *value = nullptr;
    if (!is_string_) return E_INVALIDARG;
    *value = hand_out(message_);  // embedded NULs travel too
    return S_OK;
  }

 private:
  std::wstring source_;
  bool is_string_;
  std::wstring message_;
};

class NavigationArgs final : public Object<wv2::ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit NavigationArgs(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {wv2::ICoreWebView2NavigationStartingEventArgs::kIid});
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override {
    record("NavigationStarting get_Uri");
    *value = hand_out(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    record("NavigationStarting put_Cancel " + std::to_string(cancel));
    return S_OK;
  }
  // Slots the program never calls.
  // clang-format off
  U(4); U(5); U(6); U(7);
  // clang-format on

 private:
  std::wstring uri_;
};

class ContentLoadingArgs final : public Object<wv2::ICoreWebView2ContentLoadingEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {wv2::ICoreWebView2ContentLoadingEventArgs::kIid});
  }
  // Slots the program never calls.
  // clang-format off
  U(3); U(4);
  // clang-format on
};

class ProcessFailedArgs final : public Object<wv2::ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(int kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {wv2::ICoreWebView2ProcessFailedEventArgs::kIid});
  }
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(wv2::ProcessFailedKind* kind) override {
    *kind = static_cast<wv2::ProcessFailedKind>(kind_);
    return S_OK;
  }

 private:
  int kind_;
};

class BrowserExitedArgs final : public Object<wv2::ICoreWebView2BrowserProcessExitedEventArgs> {
 public:
  explicit BrowserExitedArgs(int kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {wv2::ICoreWebView2BrowserProcessExitedEventArgs::kIid});
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessExitKind(wv2::BrowserProcessExitKind* kind) override {
    *kind = static_cast<wv2::BrowserProcessExitKind>(kind_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* process) override {
    *process = 4242;
    return S_OK;
  }

 private:
  int kind_;
};

class Response final : public Object<wv2::ICoreWebView2WebResourceResponse> {
 public:
  explicit Response(int status) : status(status) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {wv2::ICoreWebView2WebResourceResponse::kIid});
  }
  int status;
};

class ResourceArgs final : public Object<wv2::ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {wv2::ICoreWebView2WebResourceRequestedEventArgs::kIid});
  }
  HRESULT STDMETHODCALLTYPE put_Response(wv2::ICoreWebView2WebResourceResponse* response) override {
    // Only our own responses come back here.
    record("WebResourceRequested put_Response " +
           std::to_string(response ? static_cast<Response*>(response)->status : 0));
    return S_OK;
  }
  // Slots the program never calls.
  // clang-format off
  U(3); U(4);
  // clang-format on
};

class WebView final : public Object<wv2::ICoreWebView2_13> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (failing("profile") && IsEqualIID(id, wv2::ICoreWebView2_13::kIid)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return answer(id, object, {wv2::ICoreWebView2::kIid, wv2::ICoreWebView2_13::kIid});
  }
  HRESULT STDMETHODCALLTYPE get_Settings(wv2::ICoreWebView2Settings** settings) override {
    record("get_Settings");
    if (FAILED(outcome_of("get_Settings"))) {
      *settings = nullptr;
      return E_FAIL;
    }
    *settings = new Settings();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = hand_out(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    record("Navigate " + utf8(uri));
    source_ = uri;
    if (!navigated_) {
      navigated_ = true;
      page().steps.push_front({"commit", utf8(uri), true});
    }
    if (!page().started) {
      page().started = true;
      post([] { SetTimer(page().pump, 1, 20, nullptr); });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
    record("NavigateToString " + escaped(utf8(html)));
    return outcome_of("NavigateToString");
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    record("Reload");
    // A new document at the same address, before anything else the page does.
    page().steps.push_front({"commit", utf8(source_), true});
    return outcome_of("Reload");
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(wv2::ICoreWebView2ProcessFailedEventHandler* handler,
                                              wv2::EventToken* token) override {
    return keep_handler("add_ProcessFailed", handler, process_failed_, token, 8);
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      wv2::ICoreWebView2NavigationStartingEventHandler* handler, wv2::EventToken* token) override {
    return keep_handler("add_NavigationStarting", handler, navigation_, token, 1);
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(
      wv2::ICoreWebView2ContentLoadingEventHandler* handler, wv2::EventToken* token) override {
    return keep_handler("add_ContentLoading", handler, content_loading_, token, 7);
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    record("AddScriptToExecuteOnDocumentCreated " + escaped(utf8(script)));
    auto kept =
        ComPtr<wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(
            handler);
    const int id = ++scripts_;
    post([kept, id] {
      record("AddScriptToExecuteOnDocumentCreated completed");
      if (failing("script")) {
        kept->Invoke(E_ACCESSDENIED, nullptr);
      } else {
        kept->Invoke(S_OK, std::to_wstring(id).c_str());
      }
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, wv2::ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    const std::string text = utf8(script);
    record("ExecuteScript " + escaped(text) + (handler ? " (with handler)" : ""));
    page().executed.push_back(text);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      wv2::ICoreWebView2WebMessageReceivedEventHandler* handler, wv2::EventToken* token) override {
    return keep_handler("add_WebMessageReceived", handler, message_, token, 2);
  }
  HRESULT STDMETHODCALLTYPE
  add_WebResourceRequested(wv2::ICoreWebView2WebResourceRequestedEventHandler* handler,
                           wv2::EventToken* token) override {
    return keep_handler("add_WebResourceRequested", handler, resource_, token, 3);
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, wv2::WebResourceContext context) override {
    record("AddWebResourceRequestedFilter " + utf8(uri) + " " + std::to_string(context));
    filters_.push_back(uri);
    return outcome_of("AddWebResourceRequestedFilter");
  }
  HRESULT STDMETHODCALLTYPE
  add_WindowCloseRequested(wv2::ICoreWebView2WindowCloseRequestedEventHandler* handler,
                           wv2::EventToken* token) override {
    return keep_handler("add_WindowCloseRequested", handler, close_, token, 4);
  }
  HRESULT STDMETHODCALLTYPE get_Profile(wv2::ICoreWebView2Profile** profile) override {
    record("get_Profile");
    *profile = new Profile();
    return S_OK;
  }

  // What the scripted page does.
  void post_message(bool is_string, const std::wstring& text) {
    post_from(documents_.size() - 1, is_string, is_string ? frame(L'm', text) : text);
  }
  void post_from_previous(const std::wstring& text) {
    if (documents_.size() < 2) return;
    const size_t previous = documents_.size() - 2;
    post_from(previous, true, document_id(previous) + L'm' + text);
  }
  // A new document: its id goes in front of everything it posts, and the
  // address it was loaded at comes with each of its messages. Its content,
  // our scripts first, only runs after ContentLoading.
  void load(const std::wstring& uri) {
    source_ = uri;
    documents_.push_back(uri);
    if (!content_loading_) return;
    record("ContentLoading " + utf8(uri));
    auto args = ComPtr<ContentLoadingArgs>::adopt(new ContentLoadingArgs());
    content_loading_->Invoke(this, args.get());
  }
  void commit(const std::wstring& uri) {
    load(uri);
    post_from(documents_.size() - 1, true, frame(L'd', L""));
  }
  // A document with an id of its own that never appears in documents_.
  void claim(const std::wstring& uri) {
    claimer_ = uri;
    post_as_claimer(L'd', L"");
  }
  void claim_from_previous() {
    if (documents_.size() < 2) return;
    claimer_ = documents_[documents_.size() - 2];
    post_as_claimer(L'd', L"");
  }
  void say_shown() { post_from(documents_.size() - 1, true, frame(L'd', L"")); }
  void post_as_claimer(wchar_t kind, const std::wstring& text) {
    if (!message_ || claimer_.empty()) return;
    auto args = ComPtr<MessageArgs>::adopt(
        new MessageArgs(claimer_, true, document_id(kClaimerIndex) + kind + text));
    message_->Invoke(this, args.get());
  }
  void navigate(const std::wstring& uri) {
    if (navigation_) {
      auto args = ComPtr<NavigationArgs>::adopt(new NavigationArgs(uri));
      navigation_->Invoke(this, args.get());
    }
    source_ = uri;
  }
  void request(const std::wstring& uri) {
    const bool filtered = std::any_of(filters_.begin(), filters_.end(), [&](const auto& filter) {
      return filter_matches(filter, uri);
    });
    if (!filtered) record("request not filtered " + utf8(uri));
    if (!resource_ || !filtered) return;
    auto args = ComPtr<ResourceArgs>::adopt(new ResourceArgs());
    resource_->Invoke(this, args.get());
  }
  void fail_process(int kind) {
    if (!process_failed_) return;
    auto handler = process_failed_;  // the program may let go of us during the call
    auto args = ComPtr<ProcessFailedArgs>::adopt(new ProcessFailedArgs(kind));
    handler->Invoke(this, args.get());
  }
  void ask_to_close() {
    if (!close_) return;
    auto handler = close_;  // the window may go, and us with it, during the call
    const HRESULT result = handler->Invoke(this, nullptr);
    char code[16];
    std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(result));
    record(std::string("WindowCloseRequested answered ") + code);
  }

  // Slots the program never calls.
  // clang-format off
  U(8); U(10); U(11); U(12); U(13); U(14); U(15); U(16);
  U(17); U(18); U(19); U(20); U(21); U(22); U(23); U(24); U(26);
  U(28); U(30); U(32); U(33); U(35); U(36); U(37); U(38); U(39);
  U(40); U(41); U(42); U(43); U(44); U(45); U(46); U(47); U(48); U(49);
  U(50); U(51); U(52); U(53); U(54); U(56); U(58); U(60); U(61); U(62);
  U(63); U(64); U(65); U(66); U(67); U(68); U(69); U(70); U(71); U(72);
  U(73); U(74); U(75); U(76); U(77); U(78); U(79); U(80); U(81); U(82);
  U(83); U(84); U(85); U(86); U(87); U(88); U(89); U(90); U(91); U(92);
  U(93); U(94); U(95); U(96); U(97); U(98); U(99); U(100); U(101); U(102);
  U(103); U(104);
  // clang-format on

 private:
  static std::wstring document_id(size_t index) {
    wchar_t id[17];
    std::swprintf(id, 17, L"%016llx", static_cast<unsigned long long>(index + 0xd0c));
    return id;
  }
  std::wstring frame(wchar_t kind, const std::wstring& text) const {
    return document_id(documents_.size() - 1) + kind + text;
  }
  void post_from(size_t document, bool is_string, const std::wstring& text) {
    if (!message_ || document >= documents_.size()) return;
    auto args = ComPtr<MessageArgs>::adopt(new MessageArgs(documents_[document], is_string, text));
    message_->Invoke(this, args.get());
  }

  static constexpr size_t kClaimerIndex = 0xc1a1;

  std::wstring source_;
  std::wstring claimer_;
  std::vector<std::wstring> documents_;  // the address of each, in the order shown
  std::vector<std::wstring> filters_;
  int scripts_ = 0;
  ComPtr<wv2::ICoreWebView2NavigationStartingEventHandler> navigation_;
  ComPtr<wv2::ICoreWebView2ContentLoadingEventHandler> content_loading_;
  ComPtr<wv2::ICoreWebView2WebMessageReceivedEventHandler> message_;
  ComPtr<wv2::ICoreWebView2WebResourceRequestedEventHandler> resource_;
  ComPtr<wv2::ICoreWebView2WindowCloseRequestedEventHandler> close_;
  ComPtr<wv2::ICoreWebView2ProcessFailedEventHandler> process_failed_;
  bool navigated_ = false;
};

// The runtime's own drop target on its window: what reaches it would reach
// the page.
class RuntimeDropTarget final : public Object<IDropTarget> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {IID_IDropTarget});
  }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    return accept("runtime DragEnter", effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    return accept("runtime DragOver", effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    record("runtime DragLeave");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    return accept("runtime Drop", effect);
  }

 private:
  static HRESULT accept(const char* call, DWORD* effect) {
    record(call);
    if (effect) *effect = DROPEFFECT_COPY;
    return S_OK;
  }
};

constexpr const wchar_t* kRuntimeWindowClass = L"QelvoWebView2DoubleView";
LRESULT CALLBACK runtime_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class Controller final : public Object<wv2::ICoreWebView2Controller> {
 public:
  ~Controller() override {
    if (window_ && IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  }
  // The runtime's child window in `parent`, with its drop target.
  void make_window(HWND parent) {
    WNDCLASSEXW view_class{};
    view_class.cbSize = sizeof(view_class);
    view_class.lpfnWndProc = runtime_window_procedure;
    view_class.hInstance = GetModuleHandleW(nullptr);
    view_class.lpszClassName = kRuntimeWindowClass;
    RegisterClassExW(&view_class);
    RECT client{};
    GetClientRect(parent, &client);
    window_ =
        CreateWindowExW(0, kRuntimeWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                        client.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    auto target = ComPtr<RuntimeDropTarget>::adopt(new RuntimeDropTarget());
    if (FAILED(RegisterDragDrop(window_, target.get()))) record("runtime RegisterDragDrop failed");
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object, {wv2::ICoreWebView2Controller::kIid});
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    record("put_IsVisible " + std::to_string(visible));
    return outcome_of("put_IsVisible");
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    record("put_Bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " +
           std::to_string(bounds.right) + " " + std::to_string(bounds.bottom));
    if (window_) {
      MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, TRUE);
    }
    return outcome_of("put_Bounds");
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(wv2::MoveFocusReason reason) override {
    record("MoveFocus " + std::to_string(reason));
    if (window_) SetFocus(window_);
    return outcome_of("MoveFocus");
  }
  HRESULT STDMETHODCALLTYPE add_GotFocus(wv2::ICoreWebView2FocusChangedEventHandler* handler,
                                         wv2::EventToken* token) override {
    return keep_handler("add_GotFocus", handler, got_focus_, token, 5);
  }
  HRESULT STDMETHODCALLTYPE add_LostFocus(wv2::ICoreWebView2FocusChangedEventHandler* handler,
                                          wv2::EventToken* token) override {
    return keep_handler("add_LostFocus", handler, lost_focus_, token, 6);
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    record("NotifyParentWindowPositionChanged");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    record("Close");
    closed_ = true;
    // The window itself goes with its parent, after the parent's own
    // WM_DESTROY: whoever took over its drop target gives it back there.
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    window_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(wv2::ICoreWebView2** web_view) override {
    record("get_CoreWebView2");
    web_view_->AddRef();
    *web_view = web_view_.get();
    return S_OK;
  }

  void lose_browser() {
    closed_ = true;
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  }
  void focus(bool gained) {
    const auto& handler = gained ? got_focus_ : lost_focus_;
    if (handler && !closed_) handler->Invoke(this, nullptr);
  }
  WebView* web_view() const { return web_view_.get(); }
  bool closed() const { return closed_; }

  // Slots the program never calls.
  // clang-format off
  U(3); U(5); U(7); U(8); U(9); U(10); U(11); U(13); U(14); U(16);
  U(18); U(19); U(20); U(21); U(22);
  // clang-format on

 private:
  ComPtr<WebView> web_view_ = ComPtr<WebView>::adopt(new WebView());
  ComPtr<wv2::ICoreWebView2FocusChangedEventHandler> got_focus_;
  ComPtr<wv2::ICoreWebView2FocusChangedEventHandler> lost_focus_;
  HWND window_ = nullptr;
  bool closed_ = false;
};

// The runtime reports the focus of its own window, whoever moved it there.
LRESULT CALLBACK runtime_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* controller = reinterpret_cast<Controller*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (controller && (message == WM_SETFOCUS || message == WM_KILLFOCUS)) {
    controller->focus(message == WM_SETFOCUS);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The one controller of the process, for the scripted page.
ComPtr<Controller> the_controller;

class Environment final : public Object<wv2::ICoreWebView2Environment5> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return answer(id, object,
                  {wv2::ICoreWebView2Environment::kIid, wv2::ICoreWebView2Environment5::kIid});
  }
  HRESULT STDMETHODCALLTYPE
  add_BrowserProcessExited(wv2::ICoreWebView2BrowserProcessExitedEventHandler* handler,
                           wv2::EventToken* token) override {
    return keep_handler("add_BrowserProcessExited", handler, browser_exited_, token, 9);
  }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(wv2::EventToken token) override {
    record("remove_BrowserProcessExited " + std::to_string(token.value));
    browser_exited_.reset();
    return S_OK;
  }
  void exit_browser(int kind) {
    record("BrowserProcessExited " + std::to_string(kind));
    if (!browser_exited_) return;
    auto handler = browser_exited_;  // the program may let go of us during the call
    auto args = ComPtr<BrowserExitedArgs>::adopt(new BrowserExitedArgs(kind));
    handler->Invoke(this, args.get());
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent,
      wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    record("CreateCoreWebView2Controller " +
           std::string(parent && IsWindow(parent) ? "window" : "no window"));
    page().parent = parent;
    if (failing("close-window")) PostMessageW(parent, WM_CLOSE, 0, 0);
    auto kept =
        ComPtr<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
    post([kept, parent] {
      if (failing("controller")) {
        kept->Invoke(E_ACCESSDENIED, nullptr);
        return;
      }
      the_controller = ComPtr<Controller>::adopt(new Controller());
      if (configured("runtime-window")) the_controller->make_window(parent);
      kept->Invoke(S_OK, the_controller.get());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            wv2::ICoreWebView2WebResourceResponse** response) override {
    record("CreateWebResourceResponse " + std::string(content ? "content" : "no content") + " " +
           std::to_string(status) + " " + text_or_null(reason) + " " + text_or_null(headers));
    *response = new Response(status);
    return S_OK;
  }
  // Slots the program never calls.
  // clang-format off
  U(5); U(6); U(7); U(8); U(9); U(10); U(11);
  // clang-format on

 private:
  ComPtr<wv2::ICoreWebView2BrowserProcessExitedEventHandler> browser_exited_;
};

// The parent's child window of the program's origin strip, if there is one.
HWND find_strip(HWND parent) {
  return parent ? FindWindowExW(parent, nullptr, L"QelvoOriginStrip", nullptr) : nullptr;
}

std::string window_text(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text_or_null(text);
}

void record_strip(HWND parent) {
  const HWND strip = find_strip(parent);
  if (!strip) {
    record("strip none");
    return;
  }
  RECT place{};
  GetWindowRect(strip, &place);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  std::string line =
      "strip " + std::to_string((GetWindowLongW(strip, GWL_STYLE) & WS_VISIBLE) != 0);
  for (LONG edge : {place.left, place.top, place.right, place.bottom}) {
    line += " " + std::to_string(edge);
  }
  line += " " + window_text(strip);
  bool warning = false;
  std::string button = "none";
  for (HWND child = GetWindow(strip, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t kind[32] = {};
    GetClassNameW(child, kind, 32);
    const bool visible = (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (_wcsicmp(kind, L"Button") == 0) {
      button = window_text(child);
    } else if (visible && window_text(child) == "\"Not secure\"") {
      warning = true;
    }
  }
  record(line + " warning=" + std::to_string(warning) + " button=" + button);
}

void click_strip_button(HWND parent) {
  const HWND strip = find_strip(parent);
  const HWND button = strip ? FindWindowExW(strip, nullptr, L"Button", nullptr) : nullptr;
  if (button) {
    SendMessageW(button, BM_CLICK, 0, 0);
  } else {
    record("strip button not found");
  }
}

// The environment made last: the one whose browser the script ends.
ComPtr<Environment> the_environment;

void run_steps() {
  Page& state = page();
  while (!state.steps.empty()) {
    if (GetTickCount64() < state.sleep_until) return;
    const Step step = state.steps.front();
    WebView* web_view = the_controller ? the_controller->web_view() : nullptr;
    if (step.action == "wait-call") {
      const auto& calls = recorded();
      const auto made =
          std::find_if(calls.begin() + std::min(state.next_call, calls.size()), calls.end(),
                       [&](const std::string& call) { return call.rfind(step.argument, 0) == 0; });
      if (made == calls.end()) return;
    }
    if (step.action == "wait") {
      bool found = false;
      for (size_t i = state.next_executed; i < state.executed.size() && !found; ++i) {
        if (state.executed[i].find(step.argument) != std::string::npos) {
          state.next_executed = i + 1;
          found = true;
        }
      }
      if (!found) return;
    }
    state.steps.pop_front();
    record("step " + step.action + (step.argument.empty() ? "" : " " + step.argument));
    if (!step.injected) state.next_call = recorded().size();
    if (step.action == "sleep") {
      state.sleep_until = GetTickCount64() + std::stoul(step.argument);
    } else if (step.action == "post" && web_view) {
      web_view->post_message(true, decode(step.argument));
    } else if (step.action == "post-previous" && web_view) {
      web_view->post_from_previous(decode(step.argument));
    } else if (step.action == "commit" && web_view) {
      web_view->commit(wide(step.argument));
    } else if (step.action == "load" && web_view) {
      web_view->load(wide(step.argument));
    } else if (step.action == "claim" && web_view) {
      web_view->claim(wide(step.argument));
    } else if (step.action == "claim-previous" && web_view) {
      web_view->claim_from_previous();
    } else if (step.action == "shown" && web_view) {
      web_view->say_shown();
    } else if (step.action == "post-claimer" && web_view) {
      web_view->post_as_claimer(L'm', decode(step.argument));
    } else if (step.action == "post-json" && web_view) {
      web_view->post_message(false, wide(step.argument));
    } else if (step.action == "navigate" && web_view) {
      web_view->navigate(wide(step.argument));
    } else if (step.action == "request" && web_view) {
      web_view->request(wide(step.argument));
    } else if (step.action == "page-close" && web_view) {
      ComPtr<WebView>::share(web_view)->ask_to_close();
    } else if (step.action == "resize") {
      int width = 0, height = 0;
      std::istringstream(step.argument) >> width >> height;
      SetWindowPos(state.parent, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (step.action == "strip") {
      record_strip(state.parent);
    } else if (step.action == "strip-back") {
      click_strip_button(state.parent);
    } else if (step.action == "close-window") {
      PostMessageW(state.parent, WM_CLOSE, 0, 0);
    } else if (step.action == "close-box") {
      // What a click there turns into; Wine's own tracking of the click is
      // not dependable on a desktop without a window manager.
      if (const auto point = qelvo::win32_test::close_box_center(state.parent)) {
        PostMessageW(state.parent, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(point->x, point->y));
      } else {
        record("close-box not found");
      }
    } else if (step.action == "process-failed" && web_view) {
      const int kind = std::stoi(step.argument);
      // The runtime closes the web view of a browser process that is gone.
      if (kind == wv2::kBrowserProcessExited) the_controller->lose_browser();
      ComPtr<WebView>::share(web_view)->fail_process(kind);
    } else if (step.action == "browser-exited" && the_environment) {
      const int kind = std::stoi(step.argument);
      if (kind == wv2::kBrowserProcessExitFailed && the_controller) the_controller->lose_browser();
      ComPtr<Environment>::share(the_environment.get())->exit_browser(kind);
    } else if ((step.action == "focus" || step.action == "blur") && the_controller) {
      the_controller->focus(step.action == "focus");
    }
  }
}

// Both entry points: the loader's, and the runtime's own that a program
// without the loader calls once it has found the runtime.
HRESULT create_environment(
    std::string line, LPCWSTR user_data_folder, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  line += " data=" + text_or_null(user_data_folder);
  if (options) {
    const auto read =
        [](HRESULT (STDMETHODCALLTYPE wv2::ICoreWebView2EnvironmentOptions::*get)(LPWSTR*),
           wv2::ICoreWebView2EnvironmentOptions* from) {
          LPWSTR value = nullptr;
          const HRESULT result = (from->*get)(&value);
          std::string text = FAILED(result) ? "failed" : text_or_null(value);
          CoTaskMemFree(value);
          return text;
        };
    line += " language=" + read(&wv2::ICoreWebView2EnvironmentOptions::get_Language, options);
    line += " arguments=" +
            read(&wv2::ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, options);
    line +=
        " version=" +
        read(&wv2::ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, options);
  } else {
    line += " options=null";
  }
  record(line);
  auto kept =
      ComPtr<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
  post([kept] {
    if (failing("runtime")) {
      kept->Invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr);
    } else if (failing("environment")) {
      kept->Invoke(E_ACCESSDENIED, nullptr);
    } else {
      the_environment = ComPtr<Environment>::adopt(new Environment());
      kept->Invoke(S_OK, the_environment.get());
    }
  });
  return S_OK;
}

}  // namespace

#ifdef QELVO_DOUBLE_AS_RUNTIME

// EmbeddedBrowserWebView.dll: its own path goes into the record, so a test
// sees which of its installs the program chose.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool check_running_instance, int runtime_type, LPCWSTR user_data_folder, IUnknown* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&CreateWebViewEnvironmentWithOptionsInternal), &self);
  wchar_t library[MAX_PATH] = {};
  GetModuleFileNameW(self, library, MAX_PATH);
  ComPtr<wv2::ICoreWebView2EnvironmentOptions> typed;
  if (options) {
    options->QueryInterface(wv2::ICoreWebView2EnvironmentOptions::kIid,
                            reinterpret_cast<void**>(typed.put()));
  }
  return create_environment(
      "CreateWebViewEnvironmentWithOptionsInternal library=" + text_or_null(library) + " check=" +
          std::to_string(check_running_instance) + " type=" + std::to_string(runtime_type),
      user_data_folder, typed.get(), handler);
}

#else

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    LPCWSTR browser_folder, LPCWSTR user_data_folder, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return create_environment(
      "CreateCoreWebView2EnvironmentWithOptions browser=" + text_or_null(browser_folder),
      user_data_folder, options, handler);
}

#endif
