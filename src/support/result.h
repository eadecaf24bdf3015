// A small value-or-error type. Errors travel as values with their fixed texts;
// nothing in this program throws across a module, thread or bridge boundary.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace qelvo {

// Wraps an error so that Result's constructors can tell it from a success value even when T and E
// are the same type.
template <class E>
struct Failure {
  E error;
};

// `return fail(SomeError{...});` from a function that returns Result<T, E>.
template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  // An lvalue is copied and an rvalue moved; the decayed type makes Failure own its error instead
  // of referring to the caller's.
  return {std::forward<E>(error)};
}

// Index 0 of the variant holds the value and index 1 the error; access by index stays unambiguous
// when T equals E.
template <class T, class E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class F>
  requires std::is_constructible_v<E, F> Result(Failure<F> failure)
      : state_(std::in_place_index<1>, std::move(failure.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  // The reference points into this Result, so it must be consumed before a temporary Result dies.
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  const E& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }
  // Only offers the error for moving; the index stays 1, so ok() is still false afterwards.
  E&& take_error() {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, E> state_;
};

// A flag replaces the variant here; error_ exists even on success, so E must be
// default-constructible.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class F>
  requires std::is_constructible_v<E, F> Result(Failure<F> failure)
      : error_(std::move(failure.error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const {
    assert(failed_);
    return error_;
  }
  E&& take_error() {
    assert(failed_);
    return std::move(error_);
  }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace qelvo
