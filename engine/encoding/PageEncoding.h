// What character encoding a browser takes a page's bytes for, as far as
// the rewrites care (HTML Living Standard, 13.2.3 "Parsing HTML documents:
// the input byte stream"; Encoding Standard, 4.2 "Names and labels").
//
// Every rewrite of the engine looks at ASCII bytes only: "<", ">", quotes,
// blanks, line breaks, the letters of a few tag names. That is sound for
// every encoding in which those bytes always stand for those characters:
// UTF-8, windows-1252 and the other single-byte encodings, Shift_JIS, EUC,
// GBK, Big5. It is not for UTF-16 and UTF-32, where a blank may be one half
// of a character (U+2020 is the bytes 20 20), nor for the ISO-2022 family,
// whose escape sequences switch ASCII bytes to other characters. Such a
// page is left as it is.
//
// The engine never decodes a page; this only looks at its first bytes, as
// a browser does before it decodes anything: a byte-order mark, then the
// standard's prescan of the first 1,024 bytes for a <meta charset> or a
// <meta http-equiv=content-type content="...; charset=...">.

#ifndef VELMAR_ENGINE_ENCODING_PAGEENCODING_H_
#define VELMAR_ENGINE_ENCODING_PAGEENCODING_H_

#include <string_view>

namespace velmar {

struct PageEncoding {
  enum class Found {
    kNothing,        // no mark, no <meta>: the browser guesses (UTF-8 or windows-1252)
    kByteOrderMark,  // a byte-order mark
    kMeta,           // a <meta> found by the prescan
    kZeroBytes,      // no mark, but the zero bytes of UTF-16 text in ASCII
  };
  Found found = Found::kNothing;
  // The encoding's name as the Encoding Standard spells it ("UTF-8",
  // "UTF-16LE", "windows-1252", "ISO-2022-JP"), or the label the <meta>
  // gives where the standard does not know it ("utf-32"); empty when
  // nothing was found.
  std::string_view name;
  // Whether every ASCII byte of the page stands for its ASCII character,
  // so that the rewrites are sound.
  bool ascii_compatible = true;
  // The encoding a browser decodes the page with, by the standard: a <meta>
  // that names UTF-16 means UTF-8 (the prescan could only read it because
  // the bytes are ASCII), and no mark means "guess" (empty).
  std::string_view decoder;
};

// Looks at the start of `page` as a browser does before it decodes it.
PageEncoding SniffEncoding(std::string_view page) noexcept;

// The rewrites' reason to leave `page` unchanged, such as "UTF-16 page", or
// empty when its encoding is ASCII-compatible.
std::string_view ReasonToLeaveAlone(std::string_view page) noexcept;

}  // namespace velmar

#endif  // VELMAR_ENGINE_ENCODING_PAGEENCODING_H_
