// Timing helpers shared by the benchmark pages.
#pragma once

namespace qelvo::bench {

// The engine's clock ticks in whole milliseconds, so a batch of 100 calls
// reads in steps of 10 us. The mean of the middle half of many batches sees
// through the steps and through the odd batch that the machine slowed down.
inline constexpr const char* kPageTiming = R"(<script>
  const middleMean = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.slice(sorted.length >> 2, sorted.length - (sorted.length >> 2));
    return middle.reduce((sum, value) => sum + value, 0) / middle.length;
  };
</script>
)";

}  // namespace qelvo::bench
