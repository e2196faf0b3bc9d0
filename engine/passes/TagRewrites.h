// The frame of the extras that rewrite the attributes of a few tags
// (Outline::attribute_tags): each plans the rewrite of one tag at a time,
// and this copies the page once, forward, in place, with the rewrites.
//
// Invariants:
//  1. A rewrite replaces bytes inside one tag by no more bytes, chosen by
//     looking at that tag alone; the tag stays a tag of the same element.
//  2. What a browser reads before it decodes the page stays the same
//     (PrescanGuard.h): where the rewrites would change what the first
//     1,024 bytes say, the tags that begin in them stay as they are, and
//     the tags before a <meta> that names a charset past them stay.
//  3. The outline's attribute tags move with the bytes, for the next extra.

#ifndef VELMAR_ENGINE_PASSES_TAGREWRITES_H_
#define VELMAR_ENGINE_PASSES_TAGREWRITES_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Outline.h"
#include "Passes.h"
#include "PrescanGuard.h"

namespace velmar {

// The rewrite of one tag: its bytes [begin, end) become the first `size`
// of `bytes`, which are no more than end - begin.
struct TagEdit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::array<char, 64> bytes{};
  std::size_t size = 0;
};

// `plan(text, at, end, edit)` looks at the tag [at, end) of `text` and
// returns true with the rewrite in `edit`, or false to leave it alone.
template <typename Plan>
void RewriteAttributeTags(WorkingState& state, Outline& outline, Plan plan) {
  const std::string_view text = state.Text();
  auto& tags = outline.attribute_tags;
  // The result's first bytes, gathered without moving anything.
  const std::size_t from = ChangesFrom(text, [&] {
    std::array<char, kPrescanBytes> head{};
    std::size_t gathered = 0;
    const auto gather = [&](const char* bytes, std::size_t size) {
      const std::size_t take = std::min(size, kPrescanBytes - gathered);
      std::memcpy(head.data() + gathered, bytes, take);
      gathered += take;
    };
    std::size_t kept = 0;
    bool changed = false;
    for (const auto& [begin, end] : tags) {
      TagEdit edit;
      if (gathered == kPrescanBytes) break;
      if (!plan(text, static_cast<std::size_t>(begin), static_cast<std::size_t>(end), edit)) {
        continue;
      }
      changed = true;
      gather(text.data() + kept, edit.begin - kept);
      gather(edit.bytes.data(), edit.size);
      kept = edit.end;
    }
    gather(text.data() + kept, text.size() - kept);
    return changed && PrescanReadsOtherwise(text, std::string_view(head.data(), gathered));
  });
  char* const data = state.buffer.data();
  std::size_t write = 0;
  std::size_t kept = 0;  // input bytes before this are written
  const auto copy = [&](std::size_t to) {
    if (write != kept) std::memmove(data + write, data + kept, to - kept);
    write += to - kept;
    kept = to;
  };
  for (auto& [begin, end] : tags) {
    const auto at = static_cast<std::size_t>(begin);
    const auto tag_end = static_cast<std::size_t>(end);
    copy(at);
    begin = static_cast<std::int64_t>(write);
    TagEdit edit;
    // The plan reads the tag before anything is written over it: the copy
    // has written only bytes before `at`.
    if (at >= from && plan(text, at, tag_end, edit)) {
      copy(edit.begin);
      std::memcpy(data + write, edit.bytes.data(), edit.size);
      write += edit.size;
      kept = edit.end;
    }
    copy(tag_end);
    end = static_cast<std::int64_t>(write);
  }
  copy(text.size());
  state.length = static_cast<std::int64_t>(write);
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_PASSES_TAGREWRITES_H_
