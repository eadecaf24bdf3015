// Answers to the page: one per message, as a script that calls the page's
// callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/errors.h"
#include "shell/window.h"
#include "support/json/json.h"

namespace qelvo::bridge {

// The script that hands `value` to the page's callback `id`, or warns on the
// console when the page no longer has that callback.
std::string reply_script(uint64_t id, const json::Value& value);

// Answers one page message. Copies share one answer: the first resolve or
// reject wins and later ones do nothing. Usable from any thread.
class ReplyHandle {
 public:
  ReplyHandle(std::shared_ptr<shell::Window> window, uint64_t callback_id, uint64_t error_id);

  void resolve(const json::Value& value) const;
  void reject(const json::Value& value) const;
  void reject(const shell::ShellError& error) const { reject(json::Value(error.text())); }

  bool used() const { return state_->used.load(); }
  const std::shared_ptr<shell::Window>& window() const { return state_->window; }

 private:
  struct State {
    std::shared_ptr<shell::Window> window;
    uint64_t callback_id;
    uint64_t error_id;
    std::atomic<bool> used{false};
  };
  void answer(uint64_t id, const json::Value& value) const;

  std::shared_ptr<State> state_;
};

}  // namespace qelvo::bridge
