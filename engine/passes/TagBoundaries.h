// Which tags a line break may be removed next to, and which ">" ends a tag.
//
// A browser draws no gap at the edge of a block: whitespace between a word
// and <p>, </div> or <br> is never shown, while whitespace between a word
// and <a>, <code> or <img> is a visible blank. So a line break touching a
// tag can only go when that tag is a block boundary; anywhere else it is
// the one byte that keeps two words apart.
//
// Conventions:
//  1. A tag name is the bytes after "<" or "</" up to whitespace, "/" or
//     ">", compared in any letter case. A name that runs to the end of the
//     text is no tag.
//  2. The tag before a position is found by looking back to the nearest "<"
//     or ">": when that is another ">" (as in <a title="a>b">) or there is
//     none, the tag is unknown, which counts as inline.
//  3. Looking back reaches the nearest "<" or ">", and from a "<" the one
//     before it (a "<" with another "<" before it and no ">" between may lie
//     inside that one's tag: then the tag is unknown too), so a byte is
//     looked at from at most two positions and a scan stays linear.

#ifndef VELMAR_ENGINE_TAGBOUNDARIES_H_
#define VELMAR_ENGINE_TAGBOUNDARIES_H_

#include <cstddef>
#include <string_view>

namespace velmar {

// True when `name`, in any letter case, is a block element's: one whose
// edges a browser draws no gap at.
bool IsBlockElementName(std::string_view name);

// True when the tag whose "<" is at `at` is a start or end tag of a block
// element (address, p, div, li, br, table, ... as TagNames.h flags them kBlock,
// or a <!DOCTYPE>).
bool IsBlockTagAt(std::string_view text, std::size_t at);

// True when `before` ends with the ">" of a block element's tag.
bool EndsWithBlockTag(std::string_view before);

// True when a ">" that would follow `before` ends a tag: looking back, the
// nearest "<" or ">" is a "<" followed by a letter, "/", "!" or "?".
bool ClosesTag(std::string_view before);

// ClosesTag, unless `before` ends in "/": the blank in "<svg/ >" keeps the
// tag from being self-closing, which in SVG and MathML it would be.
bool ClosesTagUnlessSelfClosing(std::string_view before);

}  // namespace velmar

#endif  // VELMAR_ENGINE_TAGBOUNDARIES_H_
