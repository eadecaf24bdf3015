// Owns one reference to a COM object, so that no path can forget a Release.
#pragma once

#include <unknwn.h>

#include <utility>

namespace qelvo::shell::win32 {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes over a reference the caller already holds.
  static ComPtr adopt(T* object) {
    ComPtr owned;
    owned.object_ = object;
    return owned;
  }
  // Adds a reference of its own.
  static ComPtr share(T* object) {
    if (object) object->AddRef();
    return adopt(object);
  }

  ComPtr(const ComPtr& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // For an out parameter: drops what is held and lets the callee fill it.
  T** put() {
    reset();
    return &object_;
  }

  // The same object seen through interface U; empty when it has none.
  template <typename U>
  ComPtr<U> query() const {
    ComPtr<U> other;
    if (object_) object_->QueryInterface(U::kIid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace qelvo::shell::win32
