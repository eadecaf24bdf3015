#include "shell/page_channel.h"

#include <charconv>

namespace qelvo::shell {

namespace {

constexpr std::size_t kDocumentIdDigits = 16;
constexpr std::string_view kConstantPrefix = "__QELVO_CONST_";

// A double-quoted JavaScript literal of `text`. Most texts are ours (names,
// hex digits); a user agent may come from the window's settings.
std::string string_literal(std::string_view text) {
  std::string literal = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      literal += "\\u00";
      literal += kHex[(c >> 4) & 0xF];
      literal += kHex[c & 0xF];
    } else {
      literal += c;
    }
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
  texts.emplace_back("userGesture", std::string(1, kUserGestureFrame));
  texts.emplace_back("printAsked", std::string(1, kPrintAskedFrame));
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
  set_aside_.reset();
  after_set_aside_ = false;
  committed_address_ = std::move(address);
  return DocumentShown{{kNoDocumentYet, committed_address_}};
}

DocumentShown DocumentGate::set_aside() {
  // Set aside twice (the stopped page over the unreachable one, say): the
  // document behind both is still the one that may come back.
  if (!after_set_aside_ || shown_) set_aside_ = shown_;
  shown_.reset();
  after_set_aside_ = true;
  return DocumentShown{{kNoDocumentYet, committed_address_}};
}

bool DocumentGate::may_claim(DocumentId id,
                             const std::optional<std::string>& sender_address) const {
  if (shown_) return false;
  if (after_set_aside_) return set_aside_ == id;
  // A document that is being left goes on posting after the commit; where
  // the engine names each sender, only the committed document is heard.
  return !sender_address || *sender_address == committed_address_;
}

DocumentGate::Outcome DocumentGate::receive(std::string_view frame,
                                            const std::optional<std::string>& sender_address) {
  if (frame.size() <= kDocumentIdDigits) return Dropped{};
  const auto id = parse_document_id(frame.substr(0, kDocumentIdDigits));
  if (!id || *id == kNoDocumentYet) return Dropped{};
  const char kind = frame[kDocumentIdDigits];
  const std::string_view text = frame.substr(kDocumentIdDigits + 1);

  if (kind == kDocumentShownFrame) {
    if (!may_claim(*id, sender_address)) return Dropped{};
    shown_ = id;
    return DocumentShown{{*id, sender_address.value_or(committed_address_)}};
  }
  if (shown_ != id) return Dropped{};
  if (kind == kPageMessageFrame) return std::string(text);
  if (kind == kUserGestureFrame && text.empty()) return PageSignal::kUserGesture;
  if (kind == kPrintAskedFrame && text.empty()) return PageSignal::kPrintAsked;
  return Dropped{};
}

}  // namespace qelvo::shell
