// Velmar HTML Compressor: proof that a compressed page reads the same.
//
// Compare() parses the original page and its compressed form with a real
// HTML5 parser (Gumbo), building the document tree a browser builds, and
// walks both trees in document order:
//
//   velmar::verify::Compare(original, compressed)  // nullopt: they agree
//
// WHAT COUNTS AS THE SAME
//
//   Elements   the same, in the same nesting, except the renames the
//              compressor makes on purpose: strong, em and strike may be
//              b, i and s, and <p align=center> (that one attribute) may be
//              <center>.
//   Attributes the same names with the same values, in the same order; a
//              run of blanks in a value may be one blank.
//   Text       the same words with the same gaps between them: a run of
//              whitespace may shrink to one blank, and may vanish next to
//              the edge of a block element (p, div, li, br, table, ... the
//              compressor's list) or of the page, never between two words.
//              Text inside pre, textarea, listing, plaintext and xmp must be
//              exactly the same; in script, runs of line breaks and of
//              blanks may be collapsed; in style, whitespace outside
//              strings may be collapsed.
//   Comments   the same text, whitespace collapsed; FrontPage webbot
//              comments may go, and with Allowances::plain_comments_go the
//              comments the Comments extra removes (CommentKinds.h).
//   Extras     with Allowances (Allowances.h), what each extra named there
//              changes: default attributes gone, the long <meta> that
//              names a charset as the short one.
//   Doctype    the same name and identifiers, and the same quirks mode.
//
// DECODING
//
// Each page is decoded as a browser sniffs it (a byte-order mark, then a
// <meta charset> in its first 1,024 bytes; else UTF-8 if the bytes are
// valid UTF-8, windows-1252 if not) before it is parsed, so that a change
// of one byte in a UTF-16 page is a change of text, not a shift the parser
// cannot see; a page whose sniffed encoding changes differs at once.

#ifndef VELMAR_VERIFY_PAGEVERIFIER_H_
#define VELMAR_VERIFY_PAGEVERIFIER_H_

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Allowances.h"

namespace velmar::verify {

// Where two pages first read differently, or why they could not be
// compared.
struct Difference {
  std::string what;          // "words run together", "attribute 'href' differs", ...
  unsigned line = 1;         // in the original page, from 1
  unsigned column = 1;       // in the original page, from 1, in bytes of its text
  bool has_position = true;  // false for "out of memory" and "too slow to parse"
};

// Decodes both pages, parses each once and compares what a reader gets from
// them. Returns nothing when they read the same. Never throws and never
// ends the process: a page that nests deeper than 1,000 elements or holds
// more than 1,000 attributes in one tag is not parsed ("nesting deeper than
// 1000"); a parse that needs more than 64 MiB and 32 bytes per byte of the
// page, or runs past 2 s and 1 s per MiB, is abandoned ("out of memory",
// "too slow to parse"), and so is a reading that needs more than 16 MiB and
// 16 bytes per byte. Each is a difference: the page is kept. Real pages take
// about 25 bytes of memory per byte in all.
std::optional<Difference> Compare(std::string_view original, std::string_view compressed);

std::optional<Difference> Compare(std::string_view original, std::string_view compressed,
                                  const Allowances& allowances);

// What one parse may take, by default the figures above.
struct Budget {
  std::size_t memory_base = std::size_t{64} << 20;  // for the parser
  std::size_t memory_per_byte = 32;
  std::size_t reading_base = std::size_t{16} << 20;  // for each reading
  std::size_t reading_per_byte = 16;
  std::chrono::steady_clock::duration time_base = std::chrono::seconds(2);
  std::chrono::steady_clock::duration time_per_megabyte = std::chrono::seconds(1);
};
std::optional<Difference> Compare(std::string_view original, std::string_view compressed,
                                  const Budget& budget, const Allowances& allowances = {});

}  // namespace velmar::verify

#endif  // VELMAR_VERIFY_PAGEVERIFIER_H_
