// ShortenTagGroup: the six short-tag calls in one scan.
//
// Why one scan gives what the six calls give:
//  1. The calls leave the same spans whole (markup, scripts, the text
//     content of every element) and share the byte that makes a quoted value
//     matter to them ("<"), and a shortened name changes neither: a tag's
//     values do not depend on its name, b, i and s tokenize as strong, em
//     and strike do, and no name here begins "script".
//  2. No call's replacement makes or breaks another's occurrence: <b, <i
//     and <s are followed by what followed the long name, and no end tag
//     search begins inside a start tag. So at each "<" the one pattern that
//     matches there, if any, is what the calls would replace.

#include <array>

#include "Groups.h"
#include "WalkingScan.h"

namespace velmar {
namespace {

// A tag's name, start or end tag, must end after the long form: an end tag
// a browser reads as </strong> (</strong >, </strong x>) closes what <b>
// opens only once it is </b> too.
struct Shortening {
  std::string_view long_form;
  std::string_view short_form;
};

constexpr std::array<Shortening, 6> kShortenings = {{
    {"<strong", "<b"},
    {"</strong", "</b"},
    {"<em", "<i"},
    {"</em", "</i"},
    {"<strike", "<s"},
    {"</strike", "</s"},
}};

}  // namespace

void ShortenTagGroup(WorkingState& state) {
  if (state.length <= 0) return;
  PassOutline outline(state);
  // Pairs whose tags are misnested with each other keep their long names.
  const unsigned char names_kept = outline.get().names_kept;
  if (names_kept == (kKeepStrong | kKeepEm | kKeepStrike)) return;
  OutlineCursor cursor(outline.get(), CallProfile(true, true, true, false, '<'));
  InPlaceText text(state, &cursor);
  const std::string_view input = text.Input();
  auto next_tag = [&](std::size_t limit) {
    static constexpr char kPrefixes[2][2] = {{'s', 't'}, {'e', 'm'}};
    return FindTagNamePrefix(text.data(), text.read(), limit, kPrefixes, 2);
  };
  WalkThroughTags(text, cursor, '<', next_tag, [&] {
    const std::size_t at = text.read();
    if (!cursor.MayBeginTag(at)) return false;  // inside another tag
    // Every long name begins "st" or "em", as every stop's does.
    const std::size_t name = at + (at + 1 < text.end() && input[at + 1] == '/' ? 2 : 1);
    if (name >= text.end()) return false;
    const unsigned char first = Lowered(input[name]);
    if (first != 's' && first != 'e') return false;
    for (std::size_t k = 0; k < kShortenings.size(); ++k) {
      const Shortening& s = kShortenings[k];
      if ((names_kept & (1u << (k / 2))) != 0 || !MatchesAt(input, at, s.long_form)) continue;
      const std::size_t after = at + s.long_form.size();
      if (after >= text.end() || !EndsTagName(input[after])) continue;
      text.Drop(s.long_form.size());
      text.Emit(s.short_form);
      return true;
    }
    return false;
  });
  text.Finish(state);
}

}  // namespace velmar
