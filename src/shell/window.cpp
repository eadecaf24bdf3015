#include "shell/window.h"

#include "shell/shell.h"

namespace qelvo::shell {

void Window::evaluate_script(std::string script) {
  if (shell_.on_ui_thread()) {
    if (native_) native_->evaluate_script(script);
    return;
  }
  shell_.post([weak = weak_from_this(), script = std::move(script)] {
    if (auto window = weak.lock(); window && window->native_) {
      window->native_->evaluate_script(script);
    }
  });
}

void Window::on_change(const WindowChange& change) {
  // Dropped paths become reachable before anyone hears of the drop.
  if (const auto* drag = std::get_if<FileDrag>(&change)) {
    if (const auto* dropped = std::get_if<FilesDropped>(&drag->event)) {
      for (const auto& path : dropped->paths) shell_.file_scope().allow_dropped_path(path);
    }
  }

  // Keep ourselves alive: a listener may close the window.
  auto self = shared_from_this();
  for (const auto& listener : listeners_) listener(change);

  if (const auto* close = std::get_if<CloseAsked>(&change)) {
    if (!close->cancel.cancelled() && native_) native_->destroy();
  } else if (std::holds_alternative<WindowGone>(change)) {
    shell_.window_gone(*this);
  }
}

void Window::on_page_message(std::string text) {
  shell_.page_message(*this, std::move(text));
}

}  // namespace qelvo::shell
