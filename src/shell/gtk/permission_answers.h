// What the user has answered to permission requests in one window, and what
// follows from it for the next request.
//
// An Allow holds for the document that got it: the next document asks anew.
// A Deny holds for that origin in that window until the program ends, so a
// page that reloads after every Deny cannot ask again and again. Nothing is
// written to the profile, because the program has no place where the user
// could take a saved answer back.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace qelvo::shell::gtk {

enum class Purpose { kLocation, kClipboard, kScreen, kCamera, kMicrophone, kCameraAndMicrophone };

class PermissionAnswers {
 public:
  // The answer already given for `origin` and `purpose`, or none: ask.
  std::optional<bool> known(const std::string& origin, Purpose purpose) const;
  void record(const std::string& origin, Purpose purpose, bool allowed);
  // The window shows another document: its Allows end, Denies stay.
  void new_document() { allowed_.clear(); }
  // Device names (enumerateDevices labels) go to a document that may use a
  // camera or a microphone.
  bool may_name_devices(const std::string& origin) const;

 private:
  using Key = std::pair<std::string, Purpose>;
  bool has(const std::set<Key>& answers, const std::string& origin, Purpose purpose) const {
    return answers.contains(Key{origin, purpose});
  }

  std::set<Key> allowed_;
  std::set<Key> denied_;
};

}  // namespace qelvo::shell::gtk
