// What a quoted attribute value holds: whether it may lose its quotes
// (the quote pass), and whether it matters to the passes that walk through
// tags (a line break, a blank, "<" or ">" in it).
//
// Conventions:
//  1. A double-quoted value loses its quotes only when the unquoted form
//     tokenizes to the same value: it is not empty, holds no whitespace,
//     quote, backquote, "=", "<" or ">", and the byte after its closing
//     quote is whitespace or ">" (HTML Living Standard, 13.2.5.38).
//  2. Every byte that matters to a walking pass keeps the quotes, so a value
//     that matters is never unquoted, and stays a value through every pass.
//  3. Values are short: their bytes are looked at sixteen at a time where
//     the text goes on that far, the bytes past the value masked off.

#ifndef VELMAR_ENGINE_PLAINVALUE_H_
#define VELMAR_ENGINE_PLAINVALUE_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "ByteClasses.h"
#include "ByteScan.h"
#include "TagScanner.h"

namespace velmar {

struct ValueBytes {
  bool keeps_quotes = false;  // holds a byte the unquoted form cannot
  bool matters = false;       // holds a line break, a blank, "<" or ">"
};

// Bytes that a double-quoted value must not hold to lose its quotes, 2 for
// those that matter to the walking passes too.
inline constexpr std::array<unsigned char, 256> kValueByteClass =
    MakeByteTable([](unsigned char c) -> unsigned char {
      if (c == '\n' || c == ' ' || c == '<' || c == '>') return 2;
      return IsHtmlWhitespace(static_cast<char>(c)) || c == '"' || c == '\'' || c == '`' ||
             c == '=';
    });

// What the bytes [begin, end) of `text` hold.
inline ValueBytes ClassifyValue(std::string_view text, std::size_t begin, std::size_t end) {
  ValueBytes found;
  std::size_t pos = begin;
#ifdef VELMAR_HAVE_SSE2
  const auto set = [](char c) { return _mm_set1_epi8(c); };
  const __m128i line_break = set('\n'), blank = set(' '), lt = set('<'), gt = set('>');
  const __m128i tab = set('\t'), form_feed = set('\f'), cr = set('\r');
  const __m128i dq = set('"'), sq = set('\''), backquote = set('`'), equals = set('=');
  for (; pos < end && pos + 16 <= text.size(); pos += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const __m128i matters =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, line_break), _mm_cmpeq_epi8(c, blank)),
                     _mm_or_si128(_mm_cmpeq_epi8(c, lt), _mm_cmpeq_epi8(c, gt)));
    const __m128i others = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, tab), _mm_cmpeq_epi8(c, form_feed)),
                     _mm_or_si128(_mm_cmpeq_epi8(c, cr), _mm_cmpeq_epi8(c, dq))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, sq), _mm_cmpeq_epi8(c, backquote)),
                     _mm_cmpeq_epi8(c, equals)));
    const unsigned in_value = end - pos < 16 ? (1u << (end - pos)) - 1 : 0xFFFFu;
    const unsigned matters_mask = static_cast<unsigned>(_mm_movemask_epi8(matters)) & in_value;
    const unsigned others_mask = static_cast<unsigned>(_mm_movemask_epi8(others)) & in_value;
    if (matters_mask != 0) return {true, true};
    found.keeps_quotes = found.keeps_quotes || others_mask != 0;
  }
#endif
  for (; pos < end; ++pos) {
    const unsigned char c = kValueByteClass[static_cast<unsigned char>(text[pos])];
    if (c == 2) return {true, true};
    found.keeps_quotes = found.keeps_quotes || c != 0;
  }
  return found;
}

// Whether the quoted `value`, whose bytes hold what `bytes` says, tokenizes
// to the same value without its quotes (convention 1).
inline bool IsPlain(std::string_view text, const QuotedValue& value, const ValueBytes& bytes) {
  if (text[value.open] != '"' || value.close == value.open + 1 || bytes.keeps_quotes) return false;
  if (value.close + 1 >= text.size()) return false;
  const char after = text[value.close + 1];
  return IsHtmlWhitespace(after) || after == '>';
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_PLAINVALUE_H_
