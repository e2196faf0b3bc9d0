#include "EndTags.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "ByteClasses.h"
#include "Outline.h"
#include "TagScanner.h"

namespace velmar::verify {

std::string_view CutEndTags(std::string_view text, std::string& storage) {
  const Outline outline = BuildOutline(text);
  // Where no end tag of the page's own can begin: markup, text content,
  // inside other tags (a doctype's span included; but the span of a tag
  // itself, which a block tag in SVG has, is where the tag begins). These
  // spans do not overlap, so in order of their beginning they are in order
  // of their end too.
  std::vector<std::pair<std::int64_t, std::int64_t>> outside;
  for (const Span& span : outline.spans) {
    const bool own_tag =
        span.kind == Span::kTag && text[static_cast<std::size_t>(span.begin) + 1] != '!';
    if (span.kind != Span::kElement && !own_tag) outside.emplace_back(span.begin, span.end);
  }
  std::size_t copied = 0;  // text before this is in storage
  bool cut = false;
  std::size_t next_outside = 0;
  for (std::size_t at = text.find("</"); at != std::string_view::npos;
       at = text.find("</", at + 2)) {
    if (at + 2 >= text.size() || !IsAsciiLetter(text[at + 2])) continue;
    // Spans are in order: the ones ending before `at` are behind for good.
    while (next_outside < outside.size() &&
           outside[next_outside].second <= static_cast<std::int64_t>(at)) {
      ++next_outside;
    }
    if (next_outside < outside.size() &&
        outside[next_outside].first <= static_cast<std::int64_t>(at)) {
      continue;
    }
    TagScanner scanner(text, at);
    const std::size_t end = scanner.SkipToEnd();
    if (scanner.how() != TagScanner::End::kClosed) break;
    const std::size_t name_end = at + 2 + scanner.name().size();
    if (name_end + 1 == end) continue;  // "</name>" already
    if (!cut) {
      storage.clear();
      storage.reserve(text.size());
      cut = true;
    }
    storage.append(text.substr(copied, name_end - copied));
    storage += '>';
    copied = end;
    at = end - 2;
  }
  if (!cut) return text;
  storage.append(text.substr(copied));
  return storage;
}

}  // namespace velmar::verify
