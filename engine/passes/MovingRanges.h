// Ranges of the text that an extra's compacting copy keeps whole (the runs
// of text, the tags it does not touch), moved to where their bytes land.

#ifndef VELMAR_ENGINE_PASSES_MOVINGRANGES_H_
#define VELMAR_ENGINE_PASSES_MOVINGRANGES_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmar {

class MovingRanges {
 public:
  // `ranges` as [begin, end) in order, none of them overlapping bytes the
  // copy drops.
  explicit MovingRanges(std::vector<std::pair<std::int64_t, std::int64_t>>& ranges)
      : ranges_(ranges) {}

  // The input's bytes [from, to) are kept and land from `write` on: the
  // ranges that begin among them move with them.
  void Kept(std::int64_t from, std::int64_t to, std::int64_t write) {
    for (; next_ < ranges_.size() && ranges_[next_].first < to; ++next_) {
      ranges_[next_].first -= from - write;
      ranges_[next_].second -= from - write;
    }
  }

 private:
  std::vector<std::pair<std::int64_t, std::int64_t>>& ranges_;
  std::size_t next_ = 0;
};

}  // namespace velmar

#endif  // VELMAR_ENGINE_PASSES_MOVINGRANGES_H_
