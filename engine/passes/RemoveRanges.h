// The frame of the extras that only remove bytes the tokenizer has listed
// (EndTags, Tidy): one forward copy, in place, that leaves what the first
// bytes say of the encoding as it was.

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

#include "Passes.h"
#include "PrescanGuard.h"

namespace velmar {

// Removes `ranges` ([begin, end), in order, apart) from the text; but where
// their going would change what the first 1,024 bytes say, or bring a
// <meta> that names a charset into them (PrescanGuard.h), those before the
// place that allows stay. Returns how many of the first ranges stayed.
inline std::size_t RemoveRanges(WorkingState& state,
                                std::span<const std::pair<std::int64_t, std::int64_t>> ranges) {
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
  std::size_t stayed = 0;
  for (const auto& [begin, end] : ranges) {
    if (begin < from) {
      ++stayed;
      continue;
    }
    keep(begin);
    read = end;
  }
  keep(state.length);
  state.length = write;
  return stayed;
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_PASSES_REMOVERANGES_H_
