// Small COM objects of our own that the web view runtime calls back: the
// completion and event handlers (one Invoke each) and the environment
// options.
#pragma once

#include <objbase.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "shell/win32/com_ptr.h"
#include "shell/win32/webview2_abi.h"

namespace qelvo::shell::win32 {

// Reference counting and QueryInterface for an object that implements one
// interface (and IUnknown).
template <typename Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, Interface::kIid)) {
      *object = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

template <typename Interface, typename Method = decltype(&Interface::Invoke)>
class Callback;

// A handler whose Invoke runs a function. The runtime may keep it after the
// function's owner has gone, so owners reset the function they gave it.
template <typename Interface, typename Owner, typename... Args>
class Callback<Interface, HRESULT (Owner::*)(Args...)> final : public ComObject<Interface> {
 public:
  using Function = std::function<HRESULT(Args...)>;
  explicit Callback(Function function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    return function_ ? function_(args...) : S_OK;
  }

 private:
  Function function_;
};

template <typename Interface, typename F>
ComPtr<Interface> make_callback(F&& function) {
  using Object = Callback<Interface>;
  return ComPtr<Interface>::adopt(new Object(typename Object::Function(std::forward<F>(function))));
}

// What the program tells the runtime when it asks for the environment.
class EnvironmentOptions final : public ComObject<wv2::ICoreWebView2EnvironmentOptions> {
 public:
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;

 private:
  std::optional<std::wstring> browser_arguments_;
  std::optional<std::wstring> language_;
  std::optional<std::wstring> target_version_;
  BOOL single_sign_on_ = FALSE;
};

}  // namespace qelvo::shell::win32
