// A page's text as a browser decodes it, in UTF-8 for the parser: the
// parser reads bytes as UTF-8, so a page in UTF-16 would read as something
// else, and a shift of one byte could go unseen.

#ifndef VELMAR_VERIFY_DECODING_H_
#define VELMAR_VERIFY_DECODING_H_

#include <string>
#include <string_view>

namespace velmar::verify {

struct Decoded {
  std::string_view encoding;  // what a browser decodes with: "UTF-8", "Shift_JIS", ...
  std::string_view text;      // UTF-8: the page itself, or `storage`
  std::string storage;
};

// Decodes `page` (which must outlive the result) with what the HTML standard's sniffing finds (a
// byte-order mark, then a <meta> in the first 1,024 bytes); with neither, UTF-8 when the bytes are
// valid UTF-8, else windows-1252. Every other single- or multi-byte encoding is read byte by byte
// as windows-1252: not as a browser shows it, but so that two pages decode alike exactly when their
// bytes are alike, which is all that comparing them needs (`encoding` still names it, so that a
// page whose encoding changes differs). Throws
// std::bad_alloc.
Decoded DecodeForParser(std::string_view page);

}  // namespace velmar::verify

#endif  // VELMAR_VERIFY_DECODING_H_
