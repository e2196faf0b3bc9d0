// One page through the engine, with or without proof that it reads the same.

#ifndef VELMAR_CLI_COMPRESSPAGE_H_
#define VELMAR_CLI_COMPRESSPAGE_H_

#include <optional>
#include <string>
#include <string_view>

#include "HTMLCompressor.h"

namespace htmlcompress {

// Whether this build has --verify (it needs the HTML5 parser).
bool CanVerify();

struct PageOutcome {
  // Set when the page was kept uncompressed: "kept uncompressed: words run
  // together at line 3, column 9 of the original".
  std::optional<std::string> kept;
  bool verified = false;  // by the parser, and found to read the same
  // Why the engine left the page as it was ("UTF-16 page"), or empty.
  std::string_view unchanged;
  double verify_seconds = 0;

  // What --stats adds to the sizes: "verified in 6.0 ms", "kept
  // uncompressed", "kept: UTF-16 page", or nothing.
  std::string StatsNote() const;
};

// Compresses the document `compressor` holds. With `verify`, the page is
// parsed before and after; when the two read differently, or cannot be
// compared (too deep, too slow, out of memory), the document goes back to
// the loaded bytes, to be saved unchanged. Throws std::bad_alloc when memory
// runs out for compressing itself.
PageOutcome CompressPage(velmar::THTMLCompressor& compressor, bool verify);

}  // namespace htmlcompress

#endif  // VELMAR_CLI_COMPRESSPAGE_H_
