/*
 * Reads back what test pages reported: the server's recorded /report requests are filtered, their
 * queries split and decoded into a map, and the wait repeats this until a name appears.
 */
#include "support/page_harness.h"

#include <thread>

namespace qelvo::testing {

std::string percent_decode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape cut off at the end of the text is copied as it stands; "a%20b" and "a+b" both give
    // "a b".
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::map<std::string, std::string> page_reports(const LoopbackServer& server) {
  std::map<std::string, std::string> reports;
  for (const auto& request : server.requests()) {
    if (request.path() != "/report") continue;
    const std::string query = request.query();
    const auto name_at = query.find("name=");
    const auto value_at = query.find("&value=");
    // The order of the two fields is fixed. In "name=resize&value=1" value_at is 11, so the name
    // is the 6 characters from 5 and the value starts at 18.
    if (name_at != 0 || value_at == std::string::npos) continue;
    reports[percent_decode(query.substr(5, value_at - 5))] =
        percent_decode(query.substr(value_at + 7));
  }
  return reports;
}

std::map<std::string, std::string> wait_for_report(const LoopbackServer& server,
                                                   const std::string& name,
                                                   std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  auto reports = page_reports(server);
  while (reports.count(name) == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reports = page_reports(server);
  }
  return reports;
}

}  // namespace qelvo::testing
