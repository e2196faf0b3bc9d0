// The Tidy extra: bytes the tokenizer reads past without a trace, inside
// tags and in runs of whitespace in text.
//
// Invariants:
//  1. Only what the tokenizer lists (Outline::tidy): inside tags, what
//     TagTidying.h says; in text, all but the first byte of a run of
//     whitespace, never in pre or listing (whose whitespace shows) nor in
//     SVG or MathML (where xml:space may keep it), nor in the text of
//     script, style, textarea and the other text elements. A run keeps a
//     byte, so that no two words meet and no tag meets a word.
//  2. The frame of RemoveRanges.h: one forward copy, and the first 1,024
//     bytes read as the same encoding.
//  3. The first extra: afterwards every place of the outline that the
//     others read (its spans, text runs, attribute tags and optional end
//     tags) is moved to where its bytes now lie; one inside a removed run
//     lands where the run was.

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "Outline.h"
#include "Passes.h"
#include "RemoveRanges.h"

namespace velmar {
namespace {

using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The removals made, held as (end, bytes removed through this one), and
// where a position of the text before them lies after.
class Removed {
 public:
  // Takes over `ranges`, each [begin, end), rewriting them in place.
  explicit Removed(std::span<std::pair<std::int64_t, std::int64_t>> ranges) : ranges_(ranges) {
    std::int64_t total = 0;
    for (auto& [begin, end] : ranges_) {
      total += end - begin;
      begin = end;
      end = total;
    }
  }

  std::int64_t Map(std::int64_t position) const {
    const auto after = std::upper_bound(
        ranges_.begin(), ranges_.end(), position,
        [](std::int64_t p, const std::pair<std::int64_t, std::int64_t>& r) { return p < r.first; });
    std::int64_t removed = after == ranges_.begin() ? 0 : (after - 1)->second;
    if (after != ranges_.end()) {
      const std::int64_t begin = after->first - (after->second - removed);
      removed += std::max<std::int64_t>(0, position - begin);
    }
    return position - removed;
  }

  void MapAll(Ranges& ranges) const {
    for (auto& [begin, end] : ranges) {
      begin = Map(begin);
      end = Map(end);
    }
  }

 private:
  std::span<std::pair<std::int64_t, std::int64_t>> ranges_;
};

}  // namespace

void TidyMarkup(WorkingState& state, Outline& outline) {
  const std::size_t stayed = RemoveRanges(state, outline.tidy);
  const Removed removed(std::span(outline.tidy).subspan(stayed));
  for (Span& span : outline.spans) {
    span.begin = removed.Map(span.begin);
    span.end = removed.Map(span.end);
  }
  removed.MapAll(outline.text_runs);
  removed.MapAll(outline.attribute_tags);
  removed.MapAll(outline.optional_end_tags);
  outline.tidy.clear();
}

}  // namespace velmar
