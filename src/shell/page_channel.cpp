#include "shell/page_channel.h"

#include <algorithm>
#include <charconv>

namespace qelvo::shell {

namespace {

constexpr std::size_t kDocumentIdDigits = 16;
constexpr std::size_t kKnownDocuments = 16;
constexpr std::string_view kConstantPrefix = "__QELVO_CONST_";

// The texts are ours (names, hex digits): only quotes and backslashes need
// escaping for a double-quoted literal.
std::string string_literal(std::string_view text) {
  std::string literal = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + '"';
}

std::optional<DocumentId> parse_document_id(std::string_view digits) {
  if (digits.size() != kDocumentIdDigits) return std::nullopt;
  for (char c : digits) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  DocumentId id = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
  return id;
}

}  // namespace

std::string fill_channel_script(std::string_view source,
                                std::vector<std::pair<std::string, std::string>> texts) {
  texts.emplace_back("documentShown", std::string(1, kDocumentShownFrame));
  texts.emplace_back("pageMessage", std::string(1, kPageMessageFrame));
  texts.emplace_back("leftMouseDown", kLeftMouseDownMessage);
  texts.emplace_back("mouseMove", kMouseMoveMessage);
  std::string script(source);
  for (const auto& [name, value] : texts) {
    const std::string placeholder = std::string(kConstantPrefix) + name + "__";
    const std::string literal = string_literal(value);
    for (auto at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at + literal.size())) {
      script.replace(at, placeholder.size(), literal);
    }
  }
  return script;
}

DocumentShown DocumentGate::committed(std::string address) {
  shown_.reset();
  committed_address_ = std::move(address);
  return DocumentShown{{kNoDocumentYet, committed_address_}};
}

DocumentShown DocumentGate::set_aside() {
  shown_.reset();
  return DocumentShown{{kNoDocumentYet, committed_address_}};
}

DocumentGate::Outcome DocumentGate::receive(std::string_view frame,
                                            const std::optional<std::string>& sender_address) {
  if (frame.size() <= kDocumentIdDigits) return Dropped{};
  const auto id = parse_document_id(frame.substr(0, kDocumentIdDigits));
  if (!id || *id == kNoDocumentYet) return Dropped{};
  const char kind = frame[kDocumentIdDigits];
  const std::string_view text = frame.substr(kDocumentIdDigits + 1);

  if (kind == kDocumentShownFrame) {
    if (shown_ == id) return Dropped{};  // already the one shown
    if (shown_ && !known(*id)) return Dropped{};
    // The document being left goes on posting after the commit, and its
    // page code can post raw frames: where the engine names each sender, only
    // a document at the committed address may say it is the one shown.
    if (sender_address && *sender_address != committed_address_) return Dropped{};
    shown_ = id;
    std::erase(known_, *id);
    known_.push_back(*id);
    if (known_.size() > kKnownDocuments) known_.pop_front();
    return DocumentShown{{*id, sender_address.value_or(committed_address_)}};
  }
  if (kind == kPageMessageFrame && shown_ == id) return std::string(text);
  return Dropped{};
}

bool DocumentGate::known(DocumentId id) const {
  return std::find(known_.begin(), known_.end(), id) != known_.end();
}

}  // namespace qelvo::shell
