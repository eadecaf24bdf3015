#include "shell/gtk/permission_answers.h"

#include <gtest/gtest.h>

#include <vector>

namespace qelvo::shell::gtk {
namespace {

const std::string kService = "https://chat.qelvo.example";
const std::string kOther = "https://other.example";

struct Given {
  std::string origin;
  Purpose purpose;
  bool allowed;
};

struct AnswerCase {
  const char* name;
  std::vector<Given> given;
  bool new_document;  // between the answers and the question
  std::string origin;
  Purpose purpose;
  std::optional<bool> known;
};

TEST(PermissionAnswersTest, AnAnswerCoversItsOriginAndPurposeForAsLongAsItHolds) {
  using enum Purpose;
  const AnswerCase cases[] = {
      {"nothing answered yet", {}, false, kService, kLocation, std::nullopt},
      {"allowed", {{kService, kLocation, true}}, false, kService, kLocation, true},
      {"allowed for another origin",
       {{kOther, kLocation, true}},
       false,
       kService,
       kLocation,
       std::nullopt},
      {"allowed for another purpose",
       {{kService, kCamera, true}},
       false,
       kService,
       kMicrophone,
       std::nullopt},
      {"an Allow ends with the document",
       {{kService, kLocation, true}},
       true,
       kService,
       kLocation,
       std::nullopt},
      {"a Deny outlives the document",
       {{kService, kLocation, false}},
       true,
       kService,
       kLocation,
       false},
      {"a Deny stays with its origin",
       {{kOther, kLocation, false}},
       true,
       kService,
       kLocation,
       std::nullopt},
      {"both allowed cover the camera",
       {{kService, kCameraAndMicrophone, true}},
       false,
       kService,
       kCamera,
       true},
      {"both allowed cover the microphone",
       {{kService, kCameraAndMicrophone, true}},
       false,
       kService,
       kMicrophone,
       true},
      {"the camera alone does not cover both",
       {{kService, kCamera, true}},
       false,
       kService,
       kCameraAndMicrophone,
       std::nullopt},
      {"a denied microphone denies both",
       {{kService, kMicrophone, false}},
       true,
       kService,
       kCameraAndMicrophone,
       false},
  };
  for (const auto& test : cases) {
    PermissionAnswers answers;
    for (const auto& [origin, purpose, allowed] : test.given) {
      answers.record(origin, purpose, allowed);
    }
    if (test.new_document) answers.new_document();
    EXPECT_EQ(answers.known(test.origin, test.purpose), test.known) << test.name;
  }
}

TEST(PermissionAnswersTest, DeviceNamesGoWhereACameraOrMicrophoneIsAllowed) {
  using enum Purpose;
  struct DeviceCase {
    const char* name;
    Given given;
    const std::string& origin;
    bool may;
  };
  const DeviceCase cases[] = {
      {"camera and microphone together", {kService, kCameraAndMicrophone, true}, kService, true},
      {"camera", {kService, kCamera, true}, kService, true},
      {"microphone", {kService, kMicrophone, true}, kService, true},
      {"denied", {kService, kCameraAndMicrophone, false}, kService, false},
      {"location", {kService, kLocation, true}, kService, false},
      {"another origin", {kOther, kCamera, true}, kService, false},
  };
  for (const auto& [name, given, origin, may] : cases) {
    PermissionAnswers answers;
    answers.record(given.origin, given.purpose, given.allowed);
    EXPECT_EQ(answers.may_name_devices(origin), may) << name;
  }
}

}  // namespace
}  // namespace qelvo::shell::gtk
