/*
 * Checks new_uuid_v4 for its text layout and for uniqueness when several threads draw at once, and
 * random_u32 for bits that never change.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/random/random.h"

namespace qelvo {
namespace {

bool is_lower_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

TEST(NewUuidV4, HasTheVersion4Layout) {
  for (int i = 0; i < 2000; ++i) {
    const std::string uuid = new_uuid_v4();
    SCOPED_TRACE(uuid);
    ASSERT_EQ(uuid.size(), 36u);
    for (std::size_t k = 0; k < uuid.size(); ++k) {
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        ASSERT_EQ(uuid[k], '-');
      } else {
        ASSERT_TRUE(is_lower_hex(uuid[k]));
      }
    }
    // Index 14 opens the third group and holds the version digit; index 19 opens the fourth, whose
    // top two bits are fixed at binary 10, which leaves only 8, 9, a and b.
    ASSERT_EQ(uuid[14], '4');
    ASSERT_NE(std::string("89ab").find(uuid[19]), std::string::npos);
  }
}

// Threads each drawing their own ids must not share or repeat a stream.
TEST(NewUuidV4, NeverRepeatsAcrossThreads) {
  std::set<std::string> seen;
  std::mutex mutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      std::vector<std::string> mine;
      // Drawn outside the lock, so that the threads overlap inside new_uuid_v4 and only the merge
      // is serialized.
      for (int i = 0; i < 2500; ++i) mine.push_back(new_uuid_v4());
      std::lock_guard lock(mutex);
      seen.insert(mine.begin(), mine.end());
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The set drops duplicates, so one repeated id would leave fewer than 4 * 2500 entries.
  EXPECT_EQ(seen.size(), 10000u);
}

TEST(RandomU32, EveryBitVaries) {
  // A bit stuck at 0 stays clear in any_set, and one stuck at 1 stays set in all_set.
  std::uint32_t any_set = 0;
  std::uint32_t all_set = ~std::uint32_t{0};
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t value = random_u32();
    any_set |= value;
    all_set &= value;
  }
  EXPECT_EQ(any_set, ~std::uint32_t{0});
  EXPECT_EQ(all_set, 0u);
}

}  // namespace
}  // namespace qelvo
