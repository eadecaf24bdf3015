// Invariant checks for the fuzz targets: a broken one aborts with a message,
// so libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(condition, what)                                               \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, \
                   std::string_view(what).data());                                \
      std::abort();                                                               \
    }                                                                             \
  } while (false)
