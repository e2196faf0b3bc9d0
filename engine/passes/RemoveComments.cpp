// The Comments option: removes the comments that say nothing to anyone but
// the page's author.
//
// Invariants:
//  1. Only comment tokens go, whole, and only those the tokenizer marks
//     Span::plain_comment (an ordinary comment that ends, in ASCII, with
//     nothing either side that would make a tag or a character reference
//     once they meet, not in a table's own text, not between <pre> and a
//     line break). The text inside script, style, textarea, title and the
//     other text elements holds no comment token and stays as it is.
//  2. What a browser reads before it decodes a page stays the same: no
//     byte-order mark appears at the start, and the encoding that the
//     prescan of the first 1,024 bytes finds is the one it found before;
//     otherwise the comments that lie in those bytes stay. No <meta> that
//     names a charset comes into those bytes: the comments before one that
//     lies past them stay (PrescanGuard.h).
//  3. One forward copy over the buffer, in place, with the outline made by
//     the caller before this pass moves a byte. Of the outline, only what
//     the extras after it read follows the bytes (when listed): the "&"
//     bytes of its text and its attribute tags.

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "MovingRanges.h"
#include "Outline.h"
#include "Passes.h"
#include "PrescanGuard.h"

namespace velmar {
namespace {

// Where the comments that go would leave the first bytes reading as
// another encoding: the first kPrescanBytes of the result, gathered
// without moving anything.
bool PrescanChanges(std::string_view text, const Outline& outline) {
  std::array<char, kPrescanBytes> head{};
  std::size_t gathered = 0;
  std::size_t from = 0;
  const auto gather = [&](std::size_t end) {
    const std::size_t take = std::min(end - from, kPrescanBytes - gathered);
    std::memcpy(head.data() + gathered, text.data() + from, take);
    gathered += take;
  };
  for (const Span& span : outline.spans) {
    if (gathered == kPrescanBytes) break;
    if (span.kind != Span::kMarkup || !span.plain_comment) continue;
    gather(static_cast<std::size_t>(span.begin));
    from = static_cast<std::size_t>(span.end);
  }
  if (from == 0) return false;  // nothing goes from the first bytes
  gather(text.size());
  return PrescanReadsOtherwise(text, std::string_view(head.data(), gathered));
}

}  // namespace

void RemoveComments(WorkingState& state, Outline& outline) {
  const std::string_view text = state.Text();
  // With the first bytes at stake, the comments that begin in them stay,
  // and those before a <meta charset> that could come into them.
  const auto kept_before =
      static_cast<std::int64_t>(ChangesFrom(text, [&] { return PrescanChanges(text, outline); }));
  char* const data = state.buffer.data();
  MovingRanges ampersands_moving(outline.text_ampersands);
  MovingRanges tags_moving(outline.attribute_tags);
  std::int64_t write = 0;
  std::int64_t read = 0;
  // The bytes [read, to) are kept.
  const auto keep = [&](std::int64_t to) {
    ampersands_moving.Kept(read, to, write);
    tags_moving.Kept(read, to, write);
    if (write != read) std::memmove(data + write, data + read, static_cast<std::size_t>(to - read));
    write += to - read;
  };
  for (const Span& span : outline.spans) {
    if (span.kind != Span::kMarkup || !span.plain_comment || span.begin < kept_before ||
        span.begin < read) {
      continue;
    }
    keep(span.begin);
    read = span.end;
  }
  keep(state.length);
  state.length = write;
}

}  // namespace velmar
