#pragma once

#include <functional>
#include <string_view>

#include "settings/app_settings.h"

namespace qelvo::shell {
struct ShellBuilder;
}

namespace qelvo {

// The fixed first half of the report a failed start writes to standard error.
inline constexpr const char* kStartFailureSentence =
    "error while running the QelvoChat application";
inline constexpr int kStartFailureStatus = 101;

// Builds the settings and runs the shell. Returns only when start-up fails,
// with the process's exit status; a normal end exits inside the event loop.
// `service_url` is the address the program is built to show. `adjust` sees
// the builder last, once the bridge is in (measuring builds use it to watch
// the page's messages).
int program_main(int argc, char** argv, std::string_view service_url,
                 const std::function<void(shell::ShellBuilder&)>& adjust = nullptr);

// The same with settings already built (test programs change one first).
int run_program(int argc, char** argv, SharedSettings settings,
                const std::function<void(shell::ShellBuilder&)>& adjust = nullptr);

}  // namespace qelvo
