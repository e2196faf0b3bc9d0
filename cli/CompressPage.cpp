/*
 * Runs one loaded page through the compressor and, when asked and the parser is built in, checks
 * that the result parses as the original did. CompressPage copies the original, compresses in
 * place and compares the two. On a difference it reloads the copy, so the caller saves the page
 * unchanged. PageOutcome carries the reason, which StatsNote turns into a short note.
 */
#include "CompressPage.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <string_view>

#include "PageEncoding.h"

#ifdef HTMLCOMPRESS_HAVE_VERIFY
#include "PageVerifier.h"
#endif

namespace htmlcompress {

// Fixed at build time by the same macro that decides whether the verifying branch of CompressPage
// is compiled.
bool CanVerify() {
#ifdef HTMLCOMPRESS_HAVE_VERIFY
  return true;
#else
  return false;
#endif
}

std::string PageOutcome::StatsNote() const {
  if (kept) return "kept uncompressed";
  if (!unchanged.empty()) return "kept: " + std::string(unchanged);
  if (!verified) return {};
  char note[64];
  // Seconds to milliseconds with one decimal: a verify_seconds of 0.006 gives "verified in 6.0
  // ms".
  std::snprintf(note, sizeof note, "verified in %.1f ms", verify_seconds * 1e3);
  return note;
}

PageOutcome CompressPage(velmar::THTMLCompressor& compressor, bool verify) {
  PageOutcome outcome;
  // When the engine has a reason to leave the page alone, nothing will change, so no copy is made
  // and nothing is compared.
  if (!verify || !CanVerify() || !velmar::ReasonToLeaveAlone(compressor.Document()).empty()) {
    compressor.Compress();
    outcome.unchanged = compressor.UnchangedReason();
    return outcome;
  }
#ifdef HTMLCOMPRESS_HAVE_VERIFY
  // The engine compresses in place, so the original is kept aside; where
  // there is no memory for that, the page stays as it was loaded.
  std::string original;
  try {
    original.assign(compressor.Document());
  } catch (const std::bad_alloc&) {
    outcome.kept = "kept uncompressed: out of memory";
    return outcome;
  }
  compressor.Compress();
  // The clock starts after Compress, so verify_seconds times only the comparison.
  const auto started = std::chrono::steady_clock::now();
  const std::optional<velmar::verify::Difference> difference = velmar::verify::Compare(
      original, compressor.Document(),
      velmar::verify::Allowances{.plain_comments_go = compressor.Comments(),
                                 .defaults_go = compressor.Defaults(),
                                 .meta_charset_short = compressor.MetaCharset()});
  outcome.verify_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (difference) {
    outcome.kept = "kept uncompressed: " + difference->what;
    if (difference->has_position) {
      *outcome.kept += " at line " + std::to_string(difference->line) + ", column " +
                       std::to_string(difference->column) + " of the original";
    }
    // The compressed block goes first, so the original fits where it was.
    if (!compressor.LoadFromMemory(original)) throw std::bad_alloc();
  } else {
    outcome.verified = true;
  }
#endif
  return outcome;
}

}  // namespace htmlcompress
