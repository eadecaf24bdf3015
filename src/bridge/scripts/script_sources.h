// The page scripts' texts as written in their .js files, compiled in by the
// build. Internal to the page scripts: they still hold placeholders that
// page_scripts.cpp fills in.
#pragma once

#include <string_view>

namespace qelvo::bridge::script_sources {

extern const std::string_view kPostMessage;
extern const std::string_view kMetadata;
extern const std::string_view kInit;
extern const std::string_view kCore;
extern const std::string_view kFreeze;
extern const std::string_view kWindowClosed;

}  // namespace qelvo::bridge::script_sources
