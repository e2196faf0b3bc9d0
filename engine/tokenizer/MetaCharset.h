// The two ways a page names its encoding in a <meta>, and when the long one
// may become the short one (the MetaCharset extra); the compressor and
// --verify ask the same question.
//
//   <meta http-equiv="Content-Type" content="text/html; charset=X">
//   <meta charset=X>
//
// Both are read alike by the prescan of the first 1,024 bytes and by the
// tree builder ("in head", meta): the encoding is the one the label X names,
// taken from content by the standard's "algorithm for extracting a
// character encoding from a meta element". The long form becomes the short
// one only where:
//  1. the tag has exactly these two attributes, http-equiv matching
//     "content-type" in any letter case, and neither value holds "&" (the
//     prescan reads references as written, the tree builder decodes them);
//  2. X is letters, digits, "-", "_", ".", ":" alone, 1 to 40 bytes: an
//     unquoted value that every reader takes whole, whatever it names.

#ifndef VELMAR_ENGINE_TOKENIZER_METACHARSET_H_
#define VELMAR_ENGINE_TOKENIZER_METACHARSET_H_

#include <cstddef>
#include <string_view>

#include "ByteClasses.h"

namespace velmar {

// The label that a content attribute names, as the extraction algorithm
// finds it; empty where it finds none.
inline std::string_view ContentCharset(std::string_view content) {
  std::size_t pos = 0;
  while (true) {
    std::size_t at = pos;
    while (at + 7 <= content.size() && !MatchesAt(content, at, "charset")) ++at;
    if (at + 7 > content.size()) return {};
    pos = at + 7;
    while (pos < content.size() && IsHtmlWhitespace(content[pos])) ++pos;
    if (pos >= content.size() || content[pos] != '=') continue;
    ++pos;
    while (pos < content.size() && IsHtmlWhitespace(content[pos])) ++pos;
    if (pos >= content.size()) return {};
    if (content[pos] == '"' || content[pos] == '\'') {
      const std::size_t close = content.find(content[pos], pos + 1);
      if (close == std::string_view::npos) return {};
      return content.substr(pos + 1, close - pos - 1);
    }
    std::size_t end = pos;
    while (end < content.size() && !IsHtmlWhitespace(content[end]) && content[end] != ';') ++end;
    return content.substr(pos, end - pos);
  }
}

// Condition 2: a label that may stand unquoted as charset's value.
inline bool IsPlainLabel(std::string_view label) {
  if (label.empty() || label.size() > 40) return false;
  for (const char c : label) {
    const bool plain =
        IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
    if (!plain) return false;
  }
  return true;
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_METACHARSET_H_
