// The EndTags extra: removes the end tags that a browser's tree builder
// reads the same without.
//
// Invariants:
//  1. Only the end tags the tokenizer lists (Outline::optional_end_tags,
//     OptionalTags.h), whole; nothing else moves but closes up.
//  2. What a browser reads before it decodes the page stays the same
//     (PrescanGuard.h): where their going would change what the first
//     1,024 bytes say, the end tags that begin in them stay, and those
//     before a <meta> that names a charset past them.
//  3. One forward copy, in place; the last extra, so nothing of the
//     outline needs to follow the bytes.

#include <algorithm>
#include <array>
#include <cstring>

#include "Outline.h"
#include "Passes.h"
#include "PrescanGuard.h"

namespace velmar {

void OmitEndTags(WorkingState& state, const Outline& outline) {
  const std::string_view text = state.Text();
  const auto& tags = outline.optional_end_tags;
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
    for (const auto& [begin, end] : tags) {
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
  for (const auto& [begin, end] : tags) {
    if (begin < from) continue;
    keep(begin);
    read = end;
  }
  keep(state.length);
  state.length = write;
}

}  // namespace velmar
