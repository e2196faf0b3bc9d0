// StripAttributeQuotes: <a href="x.htm"> becomes <a href=x.htm>.
//
// The pass must never change what a browser reads, so it follows the HTML
// tokenizer (HTML Living Standard, 13.2.5) wherever the two could differ:
//  1. A tag starts at "<" followed by an ASCII letter, or "</" followed by
//     one. Its name runs to whitespace, "/" or ">"; then come attributes. A
//     double quote opens a value only where the tokenizer starts one, right
//     after the "=" that follows an attribute name (whitespace allowed around
//     the "="); the value runs to the next double quote, across ">" too. A
//     single quote there opens a single-quoted value. The tag ends at the
//     first ">" outside quoted values. Any other quote is an ordinary byte.
//  2. A double-quoted value loses its quotes only when the unquoted form
//     tokenizes to the same value: it is not empty, holds no whitespace,
//     quote, backquote, "=", "<" or ">", and the byte after its closing
//     quote is whitespace or ">".
//  3. A tag that holds a single quote anywhere is copied whole.
//  4. Markup (comments, doctypes, CDATA sections, bogus comments) is copied
//     whole, to where the tokenizer ends it; so are the elements whose
//     content is text (script, style, textarea, title, xmp, iframe, noembed,
//     noframes, noscript, plaintext), from the start tag through the end tag,
//     where the HTML tokenizer reads them as such (not in SVG or MathML).
//     The outline (tokenizer/Outline.h) says where they lie.
//  5. A value that never ends leaves the rest of the text as it is. Quotes
//     dropped before stay dropped.
//  6. The pass only deletes bytes, so output never catches up with input.

#include <algorithm>
#include <array>
#include <cstring>

#include "ByteClasses.h"
#include "ByteScan.h"
#include "InPlaceText.h"
#include "OutlineCursor.h"
#include "Passes.h"
#include "TagScanner.h"
#include "WalkingScan.h"

namespace velmar {
namespace {

// The quoted values one reading of a tag keeps; a tag with more is read
// twice.
constexpr int kKeptValues = 8;

// Bytes that a double-quoted value must not hold to lose its quotes.
constexpr std::array<unsigned char, 256> kKeepsQuotes =
    MakeByteTable([](unsigned char c) -> unsigned char {
      return IsHtmlWhitespace(static_cast<char>(c)) || c == '"' || c == '\'' || c == '`' ||
             c == '=' || c == '<' || c == '>';
    });

// Whether the double-quoted value between `value.open` and `value.close`
// tokenizes to the same value without its quotes.
bool IsPlain(std::string_view text, const QuotedValue& value) {
  if (text[value.open] != '"' || value.close == value.open + 1) return false;
  if (value.close + 1 >= text.size()) return false;
  const char after = text[value.close + 1];
  if (!IsHtmlWhitespace(after) && after != '>') return false;
  for (std::size_t k = value.open + 1; k < value.close; ++k) {
    if (kKeepsQuotes[static_cast<unsigned char>(text[k])] != 0) return false;
  }
  return true;
}

}  // namespace

void StripAttributeQuotes(WorkingState& state) {
  PassOutline outline(state);
  Profile profile;
  profile.elements = Span::kTextContent;
  profile.text_content = true;
  OutlineCursor cursor(outline.get(), profile);
  InPlaceText text(state, &cursor);
  const std::string_view input = text.Input();
  const std::size_t end = text.end();
  std::size_t whole = cursor.NextWhole(0, end);
  while (true) {
    text.KeepTo(FindFirstOf(text.data(), text.read(), whole, ByteSet::Of('<')));
    if (text.read() == whole && whole < end) {
      text.KeepTo(cursor.WholeEnd(whole));
      whole = cursor.NextWhole(text.read(), end);
      continue;
    }
    if (text.read() + 1 >= end) break;
    const std::size_t at = text.read();
    const char next = input[at + 1];
    const bool end_tag = next == '/' && at + 2 < end && IsAsciiLetter(input[at + 2]);
    if (!IsAsciiLetter(next) && !end_tag) {
      text.KeepTo(at + 1);  // markup is left whole above; any other "<" is text
      continue;
    }
    // A tag with no quote before its first ">" has no quoted value and ends
    // there.
    const std::size_t stop = FindFirstOf(text.data(), at + 1, end, ByteSet::Of('>', '"', '\''));
    if (stop < end && input[stop] == '>') {
      text.KeepTo(stop + 1);
      continue;
    }
    TagScanner scanner(input, at);
    QuotedValue values[kKeptValues];
    int count = 0;
    for (QuotedValue value; scanner.Next(value); ++count) {
      if (count < kKeptValues) values[count] = value;
    }
    const std::size_t tag_end = scanner.end();
    if (std::memchr(input.data() + at, '\'', tag_end - at) == nullptr) {
      // The values the first reading found, or a second reading for a tag
      // with more than a few.
      auto drop = [&](const QuotedValue& value) {
        if (!IsPlain(input, value)) return;
        text.KeepTo(value.open);
        text.Drop(1);
        text.KeepTo(value.close);
        text.Drop(1);
      };
      if (count <= kKeptValues) {
        for (int k = 0; k < count; ++k) drop(values[k]);
      } else {
        TagScanner again(input, at);
        for (QuotedValue value; again.Next(value);) drop(value);
      }
    }
    text.KeepTo(tag_end);
    if (scanner.how() == TagScanner::End::kUnterminatedDouble) break;
  }
  text.Finish(state);
}

}  // namespace velmar
