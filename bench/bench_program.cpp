// The real program for the engine figures. The only addition: the moment the
// first page-load notice reaches the native side is written to standard
// error, before the bridge handles it.
#include <string>

#include "main/entry_point.h"
#include "shell/shell.h"
#include "startup_mark.h"

int main(int argc, char** argv) {
  return qelvo::program_main(
      argc, argv, QELVO_SERVICE_URL, [](qelvo::shell::ShellBuilder& builder) {
        builder.on_page_message = [handle = builder.on_page_message, marked = false](
                                      qelvo::shell::Shell& shell, qelvo::shell::Window& window,
                                      std::string text) mutable {
          if (!marked && text.find("\"__initialized\"") != std::string::npos) {
            marked = true;
            qelvo::bench::write_startup_mark();
          }
          handle(shell, window, std::move(text));
        };
      });
}
