// The attributes of one tag, one at a time, as the HTML tokenizer reads them
// (HTML Living Standard, 13.2.5.32 to 13.2.5.42), with where each lies.
//
// Conventions:
//  1. The tag [at, end) is whole: its ">" is the byte before `end`, found by
//     TagScanner, so a ">" inside a quoted value ends nothing here.
//  2. Whitespace and "/" part attributes; a name runs to whitespace, "/",
//     ">" or "=" (but may begin with "="); the value follows an "=", with
//     whitespace allowed around it, quoted or up to whitespace or ">".
//  3. Values are the bytes as written: character references are not
//     decoded, so a caller that compares a value must leave alone one that
//     holds "&".
//  4. Duplicates are listed too: the tokenizer keeps the first attribute of
//     a name (letter case ignored) and drops the later ones.

#ifndef VELMAR_ENGINE_TOKENIZER_ATTRIBUTES_H_
#define VELMAR_ENGINE_TOKENIZER_ATTRIBUTES_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "ByteClasses.h"
#include "TagScanner.h"

namespace velmar {

struct Attribute {
  std::string_view name;   // as written
  std::string_view value;  // as written, quotes left out; empty without "="
  std::size_t begin = 0;   // the name's first byte
  std::size_t end = 0;     // one past the value (its closing quote), or the name
  bool quoted = false;
};

class AttributeReader {
 public:
  // The tag [at, end) of `text`: "<", a name, attributes, ">".
  AttributeReader(std::string_view text, std::size_t at, std::size_t end)
      : text_(text), pos_(at + 1), end_(end) {
    if (pos_ < end_ && text_[pos_] == '/') ++pos_;
    while (pos_ < end_ && !EndsTagName(text_[pos_])) ++pos_;
  }

  // One past the tag's name: where its first attribute's separator begins.
  std::size_t position() const { return pos_; }

  // The next attribute; false at the tag's ">".
  bool Next(Attribute& attribute) {
    while (pos_ < end_ && (IsHtmlWhitespace(text_[pos_]) || text_[pos_] == '/')) ++pos_;
    if (pos_ >= end_ || text_[pos_] == '>') return false;
    const std::size_t name_begin = pos_++;  // a name may begin with "="
    while (pos_ < end_ && !IsHtmlWhitespace(text_[pos_]) && text_[pos_] != '/' &&
           text_[pos_] != '>' && text_[pos_] != '=') {
      ++pos_;
    }
    attribute = Attribute{};
    attribute.name = text_.substr(name_begin, pos_ - name_begin);
    attribute.begin = name_begin;
    attribute.end = pos_;
    std::size_t after = pos_;
    while (after < end_ && IsHtmlWhitespace(text_[after])) ++after;
    if (after >= end_ || text_[after] != '=') return true;
    ++after;
    while (after < end_ && IsHtmlWhitespace(text_[after])) ++after;
    if (after < end_ && (text_[after] == '"' || text_[after] == '\'')) {
      const std::size_t close = std::min(text_.find(text_[after], after + 1), end_);
      attribute.value = text_.substr(after + 1, close - after - 1);
      attribute.quoted = true;
      pos_ = std::min(close + 1, end_);
    } else {
      const std::size_t begin = after;
      while (after < end_ && !IsHtmlWhitespace(text_[after]) && text_[after] != '>') ++after;
      attribute.value = text_.substr(begin, after - begin);
      pos_ = after;
    }
    attribute.end = pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_;
  std::size_t end_;
};

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_ATTRIBUTES_H_
