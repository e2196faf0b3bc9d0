// What the Tidy extra removes inside a tag: bytes that the tokenizer reads
// past without a trace (HTML Living Standard, 13.2.5.32 to 13.2.5.42).
//
//   <a  href = "x"   title="" >   ->   <a href="x" title>
//   <br />  <img src="a.png"/>    ->   <br>  <img src="a.png">
//
// Conventions:
//  1. Between attributes, a run of whitespace and "/" shrinks to its first
//     byte, which keeps them apart (after a quoted value, nothing between
//     stays nothing); but not before a name that begins with "=", which
//     the "/" may be all that keeps from being a value.
//  2. Whitespace around "=" goes; so does '=""' (or "=''"), an empty
//     value reading as no value, where the byte after it parts the name
//     from what follows and no name beginning with "=" follows, and the
//     attribute is the first of its name. Quotes go, single or double, where
//     the value reads the same without (PlainValue.h: not empty, no whitespace, quote, backquote,
//     "=", "<" or ">", and whitespace or ">" after it).
//  3. Before ">" everything goes in an HTML start tag and in any end tag,
//     whose self-closing "/" a browser ignores; in SVG and MathML (and
//     for <svg> and <math> themselves) a "/" right before ">" closes the
//     element and stays, with one blank before it where it follows an
//     unquoted value, which it would join.
//  4. Quoted values are never touched; the tag is closed by ">" (TagScanner
//     found its end).

#ifndef VELMAR_ENGINE_TOKENIZER_TAGTIDYING_H_
#define VELMAR_ENGINE_TOKENIZER_TAGTIDYING_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "Attributes.h"
#include "ByteClasses.h"
#include "ByteScan.h"

namespace velmar {

// Whether a quoted value reads the same unquoted, the byte after it apart.
inline bool ReadsUnquoted(std::string_view value) {
  if (value.empty()) return false;
  for (const char c : value) {
    if (IsHtmlWhitespace(c) || c == '"' || c == '\'' || c == '`' || c == '=' || c == '<' ||
        c == '>') {
      return false;
    }
  }
  return true;
}

// Whether the attribute after `pos` (where one ends) has a name that begins
// with "=": the tag [.., end)'s separators from `pos` on lead to an "=".
inline bool NextNameBeginsWithEquals(std::string_view text, std::size_t pos, std::size_t end) {
  while (pos < end && (IsHtmlWhitespace(text[pos]) || text[pos] == '/')) ++pos;
  return pos < end && text[pos] == '=';
}

// Whether the tag [at, end) of `text` surely holds nothing that TidyTag
// removes: no quote, no separator (whitespace or "/") before another, an
// "=" or the ">", and no whitespace after an "=". Most tags, once the
// seven options have been over them, are such; this look at their bytes,
// sixteen at a time where SSE2 is there, costs far less than reading
// their attributes. (The tokenizer needs no look at a tag that is a name
// alone, "<p>": it knows where the name ends.)
inline bool NothingToTidy(std::string_view text, std::size_t at, std::size_t end) {
  std::size_t k = at + 1;
#ifdef VELMAR_HAVE_SSE2
  // Byte k and the byte after it, for k in [at + 1, end): the byte after the
  // ">" is read but matters to no rule, since ">" is no separator.
  while (k < end && k + 17 <= text.size()) {
    const auto is = [](__m128i chunk, char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + k + 1));
    const __m128i next_blank = Whitespace(next);
    const __m128i separator = _mm_or_si128(Whitespace(here), is(here, '/'));
    const __m128i next_no_separator = _mm_or_si128(_mm_or_si128(next_blank, is(next, '/')),
                                                   _mm_or_si128(is(next, '='), is(next, '>')));
    const __m128i bad = _mm_or_si128(_mm_or_si128(is(here, '"'), is(here, '\'')),
                                     _mm_or_si128(_mm_and_si128(separator, next_no_separator),
                                                  _mm_and_si128(is(here, '='), next_blank)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bad));
    const unsigned in_tag = end - k >= 16 ? 0xFFFFu : (1u << (end - k)) - 1;
    if ((mask & in_tag) != 0) return false;
    k += 16;
  }
#endif
  const auto separator = [](char c) { return IsHtmlWhitespace(c) || c == '/'; };
  for (; k < end; ++k) {
    const char c = text[k];
    if (c == '"' || c == '\'') return false;
    if (k + 1 < end) {
      const char next = text[k + 1];
      if (separator(c) && (separator(next) || next == '=' || next == '>')) return false;
      if (c == '=' && IsHtmlWhitespace(next)) return false;
    }
  }
  return true;
}

// Appends to `out`, in order, the ranges [begin, end) of the tag [at, end)
// of `text` that Tidy removes, and to `with_previous` whether each goes
// only with the one before it (a value's closing quote with its opening
// one); `keeps_slash` for a start tag whose self-closing "/" counts
// (convention 3).
inline void TidyTag(std::string_view text, std::size_t at, std::size_t end, bool keeps_slash,
                    std::vector<std::pair<std::int64_t, std::int64_t>>& out,
                    std::vector<bool>& with_previous) {
  const auto remove = [&](std::size_t begin, std::size_t stop, bool linked = false) {
    if (begin < stop) {
      out.emplace_back(static_cast<std::int64_t>(begin), static_cast<std::int64_t>(stop));
      with_previous.push_back(linked);
    }
  };
  const auto skip_blanks = [&](std::size_t pos) {
    while (pos < end && IsHtmlWhitespace(text[pos])) ++pos;
    return pos;
  };
  AttributeReader reader(text, at, end);
  std::size_t previous_end = reader.position();
  bool after_unquoted = false;
  // The first names of the tag, to tell a second attribute of a name, which
  // the tokenizer drops: its '=""' stays (the HTML parser of --verify, Gumbo
  // 0.10.1, misreads the name after a valueless one).
  std::array<std::string_view, 16> names;
  std::size_t named = 0;
  for (Attribute attribute; reader.Next(attribute);) {
    bool first_of_name = named < names.size();
    for (std::size_t k = 0; k < named && first_of_name; ++k) {
      first_of_name = !(names[k].size() == attribute.name.size() &&
                        std::equal(names[k].begin(), names[k].end(), attribute.name.begin(),
                                   [](char a, char b) { return Lowered(a) == Lowered(b); }));
    }
    if (named < names.size()) names[named++] = attribute.name;
    // A name that begins with "=" would be a value once nothing but
    // whitespace parts it from a name before it ("<a title /=x>").
    if (attribute.name.front() != '=') remove(previous_end + 1, attribute.begin);  // convention 1
    if (attribute.end >= end) return;  // not the tag TagScanner read: leave it
    const std::size_t name_end = attribute.begin + attribute.name.size();
    if (attribute.end > name_end) {  // a value follows an "="
      const std::size_t equals = skip_blanks(name_end);
      const char next = text[attribute.end];
      if (attribute.quoted && attribute.value.empty() && first_of_name &&
          (IsHtmlWhitespace(next) || next == '/' || next == '>') &&
          !NextNameBeginsWithEquals(text, attribute.end, end)) {
        remove(name_end, attribute.end);
      } else {
        remove(name_end, equals);
        const std::size_t value = skip_blanks(equals + 1);
        remove(equals + 1, value);
        if (attribute.quoted && (IsHtmlWhitespace(next) || next == '>') &&
            ReadsUnquoted(attribute.value)) {
          remove(value, value + 1);
          remove(attribute.end - 1, attribute.end, true);
          attribute.quoted = false;
        }
      }
    }
    previous_end = attribute.end;
    after_unquoted = !attribute.quoted && !attribute.value.empty();
  }
  const std::size_t close = end - 1;  // the ">"
  if (keeps_slash && close > previous_end && text[close - 1] == '/') {
    // After an unquoted value, the blank that ends it stays: the "/" would
    // join the value.
    remove(previous_end + (after_unquoted ? 1 : 0), close - 1);
  } else {
    remove(previous_end, close);
  }
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_TAGTIDYING_H_
