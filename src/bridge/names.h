// The names and fixed texts the page side and the native side share. The
// service's web application is written against these: change none of them
// without changing the page.
#pragma once

namespace qelvo::bridge {

// Page globals.
inline constexpr const char* kNamespaceObject = "__QELVO__";
inline constexpr const char* kEntryFunction = "__QELVO_IPC__";
inline constexpr const char* kPostMessageFunction = "__QELVO_POST_MESSAGE__";
inline constexpr const char* kInvokeFunction = "__QELVO_INVOKE__";
inline constexpr const char* kMetadataObject = "__QELVO_METADATA__";
inline constexpr const char* kPatternDescriptor = "__QELVO_PATTERN__";
inline constexpr const char* kDragRegionAttribute = "data-qelvo-drag-region";

// Message members.
inline constexpr const char* kModuleField = "__qelvoModule";
// The `cmd` the page scripts send with every built-in module command.
inline constexpr const char* kReservedCommand = "qelvo";
// The `cmd` of the page-load notice.
inline constexpr const char* kPageLoadCommand = "__initialized";
inline constexpr const char* kPluginPrefix = "plugin:";

// Texts.
inline constexpr const char* kLanguageName = "C++";
// Starts the console warning for a reply whose callback is gone.
inline constexpr const char* kShellTag = "[QelvoChat]";
// The native side, as that warning names it.
inline constexpr const char* kNativeSideName = "the QelvoChat shell";
inline constexpr const char* kRemoteAccessDocsUrl =
    "https://chat.qelvo.com/docs/desktop/bridge#remote-access";
inline constexpr const char* kScopeChangeDocsUrl =
    "https://chat.qelvo.com/docs/desktop/bridge#changing-remote-access";

// Every system window event name starts with this.
inline constexpr const char* kSystemEventPrefix = "qelvo://";

}  // namespace qelvo::bridge
