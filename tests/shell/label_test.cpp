#include "shell/label.h"

#include <gtest/gtest.h>

namespace qelvo::shell {
namespace {

TEST(LabelRule, AllowsLettersAndDigitsOfAnyScriptAndFourMarks) {
  for (const char* label : {"main", "Main2", "a-b/c:d_e", "窗口", "نافذة٣", "Ⅻ", "½", "ß"}) {
    EXPECT_TRUE(is_valid_label(label)) << label;
  }
}

TEST(LabelRule, RefusesEverythingElse) {
  for (const char* label : {"a b", "a.b", "main!", "a@b", "tab\t", "😀", "a\xff", "a\u200db"}) {
    EXPECT_FALSE(is_valid_label(label)) << label;
  }
}

}  // namespace
}  // namespace qelvo::shell
