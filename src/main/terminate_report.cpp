// The Windows program's report when the C++ runtime has to stop it. The
// runtime's own report names the exception's type, and for that it links in
// its symbol demangler: 46 KB of an executable that every download carries.
// This one gives the exception's own text and stops the same way. It replaces
// the runtime's handler by name, which works because the program links the
// runtime statically and its own objects come first.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  // A second terminate while reporting (what() throwing) goes straight to abort.
  static bool reporting = false;
  if (!reporting) {
    reporting = true;
    if (const std::exception_ptr current = std::current_exception()) {
      try {
        std::rethrow_exception(current);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "terminate called after throwing an exception\n  what():  %s\n",
                     error.what());
      } catch (...) {
        std::fputs("terminate called after throwing an exception\n", stderr);
      }
    } else {
      std::fputs("terminate called without an active exception\n", stderr);
    }
  }
  std::abort();
}

}  // namespace __gnu_cxx
