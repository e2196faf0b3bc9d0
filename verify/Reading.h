// A reading: what a reader gets from a parsed page, as a flat list of items
// in document order, made so that two pages read the same exactly when their
// readings are equal item by item (see PageVerifier.h for what that allows).
//
// Conventions:
//  1. Element names are lower case, prefixed "svg:" or "math:" outside
//     HTML. The compressor's renames are undone into one spelling on both
//     sides: strong, em, strike read as b, i, s, and a p whose only
//     attribute is align=center reads as center without attributes.
//  2. Ordinary text is split into words and gaps (one gap for any run of
//     whitespace). A gap next to the edge of a block element, or at either
//     end of the page, is dropped; so is a webbot comment (and, for the
//     Comments extra, a plain comment), after which two gaps that meet
//     become one.
//  3. Text in pre, textarea, listing, plaintext and xmp is one item, exact;
//     so is script text with runs of line breaks and of blanks collapsed,
//     and style text with whitespace outside strings collapsed.
//  4. A reading is compact, since it is held for two pages at once: each
//     item is 24 bytes, and what it says lies in one pool of bytes that the
//     reading shares (Reading::Content).
//  5. Formatting elements (a, b, code, font, i, ...) are read as what they
//     do to the words, not as elements: a kFormat item before a word, a
//     text or an atomic inline element (img, input, ...) names the set of
//     formatting elements around it, where that changes. The parser copies
//     them around whitespace between blocks (<li><a>x</li>\n<li>: the text
//     "\n" reopens <a>, and the <li> after it lies inside that copy), so
//     the whitespace the line-break pass removes changes where they stand
//     in the tree, but not what they do to any word.

#ifndef VELMAR_VERIFY_READING_H_
#define VELMAR_VERIFY_READING_H_

#include <gumbo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Allowances.h"

namespace velmar::verify {

struct Item {
  enum Kind : unsigned char { kStart, kEnd, kWord, kGap, kText, kComment, kDoctype, kFormat };

  Kind kind = kGap;
  bool block = false;        // kStart, kEnd: a block element
  std::uint32_t length = 0;  // of the content
  std::uint64_t offset = 0;  // of the content in the pool
  std::uint32_t line = 1;    // where it begins in the page
  std::uint32_t column = 1;
};

class Reading {
 public:
  // An item's content: kStart the name, then each attribute's name and
  // value, each ended by a zero byte; kEnd the name; kText the container's
  // name, a zero byte, the text; kWord, kComment and kDoctype the text; kGap
  // nothing; kFormat the starts' contents of the formatting elements, each
  // ended by a byte 1.
  std::string_view Content(const Item& item) const {
    return std::string_view(pool).substr(item.offset, item.length);
  }
  // The element's name: kStart, kEnd and kText.
  std::string_view Name(const Item& item) const {
    const std::string_view content = Content(item);
    return content.substr(0, content.find('\0'));
  }
  // kStart's attributes, as (name, value) pairs; AttributesOf from a
  // kStart's content.
  std::vector<std::pair<std::string_view, std::string_view>> Attributes(const Item& item) const;
  static std::vector<std::pair<std::string_view, std::string_view>> AttributesOf(
      std::string_view start);
  // The memory it holds.
  std::size_t Bytes() const { return pool.capacity() + items.capacity() * sizeof(Item); }

  std::vector<Item> items;
  std::string pool;
};

// Reads a parsed page of `page_size` bytes into `reading`, with what the
// extras named in `allowances` change read as changed (the comments that
// Comments removes as gone, ...).
// Returns false, with the reading incomplete, when it would take more than
// `memory_limit` bytes. Throws std::bad_alloc.
bool ReadPage(const GumboOutput& output, std::size_t page_size, std::size_t memory_limit,
              const Allowances& allowances, Reading& reading);

}  // namespace velmar::verify

#endif  // VELMAR_VERIFY_READING_H_
