// The frame of the extras that only remove bytes the tokenizer has listed
// (EndTags, Tidy): one forward copy, in place, that leaves what the first
// bytes say of the encoding as it was; then the places of the outline that
// the extras after them read move with the bytes.

#ifndef VELMAR_ENGINE_PASSES_REMOVERANGES_H_
#define VELMAR_ENGINE_PASSES_REMOVERANGES_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "Outline.h"
#include "Passes.h"
#include "PrescanGuard.h"

namespace velmar {

// Removes `ranges` ([begin, end), in order, apart) from the text; but where
// their going would change what the first 1,024 bytes say, or bring a
// <meta> that names a charset into them (PrescanGuard.h), those before the
// place that allows stay, and so does a range flagged in `with_previous`
// (when given) whose previous one stays. Leaves the ranges removed at the
// front of `ranges`, in order, and returns how many there are.
inline std::size_t RemoveRanges(WorkingState& state,
                                std::span<std::pair<std::int64_t, std::int64_t>> ranges,
                                const std::vector<bool>* with_previous = nullptr) {
  const std::string_view text = state.Text();
  // The result's first bytes, gathered without moving anything.
  const auto from = static_cast<std::int64_t>(ChangesFrom(text, [&] {
    std::array<char, kPrescanBytes> head{};
    std::size_t gathered = 0;
    std::size_t kept = 0;
    const auto gather = [&](std::size_t end) {
      const std::size_t take = std::min(end - kept, kPrescanBytes - gathered);
      std::memcpy(head.data() + gathered, text.data() + kept, take);
      gathered += take;
    };
    for (const auto& [begin, end] : ranges) {
      if (gathered == kPrescanBytes) break;
      gather(static_cast<std::size_t>(begin));
      kept = static_cast<std::size_t>(end);
    }
    if (kept == 0) return false;  // nothing goes from the first bytes
    gather(text.size());
    return PrescanReadsOtherwise(text, std::string_view(head.data(), gathered));
  }));
  char* const data = state.buffer.data();
  std::int64_t write = 0;
  std::int64_t read = 0;
  const auto keep = [&](std::int64_t to) {
    if (write != read) std::memmove(data + write, data + read, static_cast<std::size_t>(to - read));
    write += to - read;
  };
  std::size_t removed = 0;
  bool previous_went = false;
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const auto [begin, end] = ranges[k];
    const bool linked = with_previous != nullptr && (*with_previous)[k];
    previous_went = begin >= from && (!linked || previous_went);
    if (!previous_went) continue;
    keep(begin);
    read = end;
    ranges[removed++] = ranges[k];
  }
  keep(state.length);
  state.length = write;
  return removed;
}

// Where a place of the text before removals lies after them: the removals
// made, held as (end, bytes removed through this one) in the room of the
// list they were made from.
class Removed {
 public:
  // Takes over `ranges`, each [begin, end), in order, rewriting them.
  explicit Removed(std::span<std::pair<std::int64_t, std::int64_t>> ranges) : ranges_(ranges) {
    std::int64_t total = 0;
    for (auto& [begin, end] : ranges_) {
      total += end - begin;
      begin = end;
      end = total;
    }
  }

  // A place inside a removed range lands where the range was.
  std::int64_t Map(std::int64_t position) const {
    const auto after = std::upper_bound(
        ranges_.begin(), ranges_.end(), position,
        [](std::int64_t p, const std::pair<std::int64_t, std::int64_t>& r) { return p < r.first; });
    return MapBefore(position, static_cast<std::size_t>(after - ranges_.begin()));
  }

  // Every place of `places`, each [begin, end). Places in order (the lists
  // of the outline but its spans) are followed along the removals in one
  // sweep; one behind the sweep is looked up.
  void MapAll(std::vector<std::pair<std::int64_t, std::int64_t>>& places) const {
    Sweep sweep(*this);
    for (auto& [begin, end] : places) {
      begin = sweep.Map(begin);
      end = sweep.Map(end);
    }
  }
  // The spans, in the order of their beginnings: an element's end lies
  // ahead of the spans inside it, so the ends have a sweep of their own.
  void MapAll(std::vector<Span>& spans) const {
    Sweep begins(*this);
    Sweep ends(*this);
    for (Span& span : spans) {
      span.begin = begins.Map(span.begin);
      span.end = ends.Map(span.end);
    }
  }

 private:
  class Sweep {
   public:
    explicit Sweep(const Removed& removed) : removed_(removed) {}
    std::int64_t Map(std::int64_t position) {
      const auto& ranges = removed_.ranges_;
      if (after_ > 0 && position < ranges[after_ - 1].first) return removed_.Map(position);
      while (after_ < ranges.size() && ranges[after_].first <= position) ++after_;
      return removed_.MapBefore(position, after_);
    }

   private:
    const Removed& removed_;
    std::size_t after_ = 0;  // the first removal that ends after the last place
  };

  // Where `position` lands, the removal at `after` the first that ends
  // after it.
  std::int64_t MapBefore(std::int64_t position, std::size_t after) const {
    std::int64_t removed = after == 0 ? 0 : ranges_[after - 1].second;
    if (after < ranges_.size()) {
      const std::int64_t begin = ranges_[after].first - (ranges_[after].second - removed);
      removed += std::max<std::int64_t>(0, position - begin);
    }
    return position - removed;
  }

  std::span<std::pair<std::int64_t, std::int64_t>> ranges_;
};

// RemoveRanges with `listed` (a list of `outline`, which it uses up), then
// every other place of the outline that the extras read moved to where its
// bytes now lie.
inline void RemoveListedAndFollow(WorkingState& state, Outline& outline,
                                  std::vector<std::pair<std::int64_t, std::int64_t>>& listed,
                                  const std::vector<bool>* with_previous = nullptr) {
  const std::size_t count = RemoveRanges(state, listed, with_previous);
  const Removed removed(std::span<std::pair<std::int64_t, std::int64_t>>(listed).first(count));
  removed.MapAll(outline.spans);
  for (auto* places : {&outline.text_ampersands, &outline.attribute_tags,
                       &outline.optional_end_tags, &outline.tidy}) {
    if (places != &listed) removed.MapAll(*places);
  }
  listed.clear();
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_PASSES_REMOVERANGES_H_
