// Fuzz target: the whole of Compress judged by a browser's parser. Each
// input is compressed with the options its first bytes give (FuzzInput.h); Gumbo reads
// the page before and after, and --verify's own comparator (verify/
// PageVerifier.h, not a copy) must find that they read the same.
//
// Pages that Gumbo 0.10.1 reads otherwise than a browser (GumboQuirks.h)
// are passed over.
//
// The centre pass is left out: it pairs <p align=center> with the next
// </p> by position, on purpose, whatever the tree says, and --verify
// judges that page by page. The comparator's rules are the differences
// allowed, and nothing else.

#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "GumboQuirks.h"
#include "HTMLCompressor.h"
#include "PageVerifier.h"

namespace {

constexpr std::size_t kMostBytes = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMostBytes) return 0;
  const velmar::fuzz::FuzzInput input = velmar::fuzz::SplitFuzzInput(data, size);
  const unsigned options = input.mask;
  const std::string_view page = input.page;
  if (velmar::fuzz::GumboMayMisread(page)) return 0;
  velmar::THTMLCompressor compressor;
  compressor.SetSimpleTags(options & 1);
  compressor.SetCenter(false);
  compressor.SetInvCommas(options & 4);
  compressor.SetSpaces(options & 8);
  compressor.SetReturns(options & 16);
  compressor.SetAllReturns(options & 32);
  compressor.SetWebbots(options & 64);
  compressor.SetComments(options & 128);
  compressor.SetReferences(options & 256);
  compressor.SetDefaults(options & 512);
  compressor.SetMetaCharset(options & 1024);
  compressor.SetEndTags(options & 2048);
  compressor.SetTidy(options & 4096);
  if (!compressor.LoadFromMemory({page.data(), page.size()})) return 0;
  compressor.Compress();
  const std::optional<velmar::verify::Difference> difference = velmar::verify::Compare(
      page, compressor.Document(),
      velmar::verify::Allowances{.plain_comments_go = (options & 128) != 0,
                                 .defaults_go = (options & 512) != 0,
                                 .meta_charset_short = (options & 1024) != 0});
  if (!difference) return 0;
  std::fprintf(stderr, "options %u: %s at line %u, column %u\n", options, difference->what.c_str(),
               difference->line, difference->column);
  std::abort();
}
