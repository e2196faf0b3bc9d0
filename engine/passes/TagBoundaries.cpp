// Block boundaries and tag ends; see TagBoundaries.h.

#include "TagBoundaries.h"

#include "ByteClasses.h"
#include "TagNames.h"
#include "TagScanner.h"

namespace velmar {
namespace {

// Where a ">" or "<" nearest before the end of `text` lies, or npos.
std::size_t LastAngle(std::string_view text) {
  for (std::size_t k = text.size(); k-- > 0;) {
    if (text[k] == '<' || text[k] == '>') return k;
  }
  return std::string_view::npos;
}

// Longer than any element's name that TagNames.h knows: no need to read on.
constexpr std::size_t kLongestKnownName = 16;

}  // namespace

bool IsBlockElementName(std::string_view name) { return Has(LookUpTagName(name), kBlock); }

bool IsBlockTagAt(std::string_view text, std::size_t at) {
  if (at + 1 < text.size() && text[at + 1] == '!') return MatchesAt(text, at, "<!doctype");
  std::size_t begin = at + 1;
  if (begin < text.size() && text[begin] == '/') ++begin;
  std::size_t pos = begin;
  while (pos < text.size() && !EndsTagName(text[pos])) {
    if (++pos - begin > kLongestKnownName) return false;
  }
  if (pos >= text.size() || pos == begin) return false;
  const std::string_view name = text.substr(begin, pos - begin);
  return Has(LookUpTagName(name, text.size() - begin), kBlock);
}

bool EndsWithBlockTag(std::string_view before) {
  if (before.empty() || before.back() != '>') return false;
  const std::size_t open = LastAngle(before.substr(0, before.size() - 1));
  if (open == std::string_view::npos || before[open] != '<' || !IsBlockTagAt(before, open)) {
    return false;
  }
  // Another "<" before it with no ">" between: this "<" may lie inside that
  // one's tag (<strong x=<div>), and the tag is unknown.
  const std::size_t earlier = LastAngle(before.substr(0, open));
  return earlier == std::string_view::npos || before[earlier] == '>';
}

bool ClosesTagUnlessSelfClosing(std::string_view before) {
  return !before.ends_with('/') && ClosesTag(before);
}

bool ClosesTag(std::string_view before) {
  const std::size_t open = LastAngle(before);
  if (open == std::string_view::npos || before[open] != '<' || open + 1 >= before.size()) {
    return false;
  }
  const char next = before[open + 1];
  return IsAsciiLetter(next) || next == '/' || next == '!' || next == '?';
}

}  // namespace velmar
