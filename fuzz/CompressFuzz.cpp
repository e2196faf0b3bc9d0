// Fuzz target: the engine against the slow reference on arbitrary bytes.
// The first bytes choose the options (FuzzInput.h); the rest is the
// document, capped so that the quadratic reference stays quick.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzInput.h"
#include "HTMLCompressor.h"
#include "reference/Reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const velmar::fuzz::FuzzInput input = velmar::fuzz::SplitFuzzInput(data, size);
  const std::string_view document = input.page.substr(0, 16384);
  const velmar::reference::Options options = velmar::reference::Options::FromMask(input.mask);

  velmar::THTMLCompressor compressor;
  compressor.SetSimpleTags(options.simple_tags);
  compressor.SetCenter(options.center);
  compressor.SetInvCommas(options.inv_commas);
  compressor.SetSpaces(options.spaces);
  compressor.SetReturns(options.returns);
  compressor.SetAllReturns(options.all_returns);
  compressor.SetWebbots(options.webbots);
  compressor.SetComments(options.comments);
  compressor.SetReferences(options.references);
  compressor.SetDefaults(options.defaults);
  compressor.SetMetaCharset(options.meta_charset);
  compressor.SetEndTags(options.end_tags);
  compressor.SetTidy(options.tidy);
  if (!compressor.LoadFromMemory(document)) std::abort();
  compressor.Compress();
  const std::string_view result = compressor.Document();

  if (compressor.CompressedSize() > compressor.Size()) std::abort();
  if (result != velmar::reference::Compress(document, options)) std::abort();
  compressor.Compress();  // a second run changes nothing
  if (compressor.Document() != result) std::abort();
  return 0;
}
