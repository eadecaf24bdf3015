#include "shell/window.h"

#include "shell/file_scope.h"

namespace qelvo::shell {

bool Window::evaluate_script(std::string script) {
  if (owner_.on_ui_thread()) {
    if (native_) native_->evaluate_script(script);
    return true;
  }
  return owner_.post([weak = weak_from_this(), script = std::move(script)] {
    if (auto window = weak.lock(); window && window->native_) {
      window->native_->evaluate_script(script);
    }
  });
}

void Window::on_change(const WindowChange& change) {
  // Dropped paths become reachable before anyone hears of the drop.
  if (const auto* drag = std::get_if<FileDrag>(&change)) {
    if (const auto* dropped = std::get_if<FilesDropped>(&drag->event)) {
      for (const auto& path : dropped->paths) owner_.file_scope().allow_dropped_path(path);
    }
  }

  // Keep ourselves alive: a listener may close the window.
  auto self = shared_from_this();
  for (const auto& listener : listeners_) listener(change);

  if (const auto* close = std::get_if<CloseAsked>(&change)) {
    if (!close->cancel.cancelled() && native_) native_->destroy();
  } else if (std::holds_alternative<WindowGone>(change)) {
    owner_.window_gone(*this);
  }
}

void Window::on_page_message(std::string text) {
  owner_.page_message(*this, std::move(text));
}

}  // namespace qelvo::shell
