// THTMLCompressor: the document, its options, and the order of the passes.

#include "HTMLCompressor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "ByteBlock.h"
#include "FileIo.h"
#include "Groups.h"
#include "Outline.h"
#include "PageEncoding.h"
#include "Passes.h"
#include "PrescanGuard.h"

namespace velmar {
bool THTMLCompressor::LoadFromFile(const std::filesystem::path& file_name) {
  std::error_code ignored;
  return LoadFromFile(file_name, ignored);
}

bool THTMLCompressor::LoadFromFile(const std::filesystem::path& file_name,
                                   std::error_code& error) noexcept {
  // The old document goes first, so that a large file does not have to fit
  // in memory next to it, and a failed load leaves nothing behind.
  Clear();
  ByteBlock block;
  if (!fileio::ReadWholeFile(file_name, block, error)) return false;
  FSize = static_cast<std::int64_t>(block.size());
  FBuffer = std::move(block);
  FLoaded = true;
  std::error_code no_status;
  const std::filesystem::file_status status = std::filesystem::status(file_name, no_status);
  if (!no_status && std::filesystem::is_regular_file(status)) {
    FSourcePermissions = status.permissions();
  }
  return true;
}

bool THTMLCompressor::LoadFromMemory(std::span<const char> bytes) noexcept {
  Clear();
  try {
    FBuffer = ByteBlock::Allocate(bytes.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!bytes.empty()) std::memcpy(FBuffer.data(), bytes.data(), bytes.size());
  FSize = static_cast<std::int64_t>(bytes.size());
  FLoaded = true;
  return true;
}

void THTMLCompressor::LoadFromBlock(ByteBlock&& bytes) noexcept {
  Clear();
  FSize = static_cast<std::int64_t>(bytes.size());
  FBuffer = std::move(bytes);
  FLoaded = true;
}

void THTMLCompressor::Compress() {
  if (!FLoaded || FCompressed) return;
  // The passes rewrite the document block itself: they only ever shorten
  // the text and need no second block, so there is nothing to copy and no
  // fresh memory to touch.
  WorkingState state{FBuffer.span(), FSize, *this};
  FUnchangedReason = ReasonToLeaveAlone(Document());
  if (FSize > 0 && FUnchangedReason.empty()) {
    // A page that declares no encoding in its first 1,024 bytes but has a
    // <meta> somewhere: shortened, it may bring a <meta charset> into the
    // bytes a browser reads before it decodes the page (from past them, or
    // from behind a comment the prescan reads to "-->" where the tokenizer
    // ends it at "--!>"), which would then decode otherwise. Such a page is kept aside first
    // (before anything changes, so that running out of memory changes nothing) and put back where
    // that happens.
    ByteBlock original;
    const std::string_view text = Document();
    if (SniffEncoding(text).found == PageEncoding::Found::kNothing && HasMeta(text)) {
      original = ByteBlock::Allocate(text.size());
      std::memcpy(original.data(), text.data(), text.size());
    }
    RunPasses(state);
    // The seven's reading is gone by now: the extras' own takes its room.
    state.outline = nullptr;
    if (FTidy || FComments || FReferences || FDefaults || FMetaCharset || FEndTags) {
      RunExtras(state);
    }
    const std::string_view result = state.Text();
    if (original.size() > 0 &&
        SniffEncoding(result.substr(0, std::min(result.size(), kPrescanBytes))).found ==
            PageEncoding::Found::kMeta) {
      std::memcpy(FBuffer.data(), original.data(), original.size());
      state.length = FSize;
      FUnchangedReason = "a <meta charset> would come into the first 1,024 bytes";
    }
  }
  FBuffer.Shrink(static_cast<std::size_t>(state.length));
  FCompressedSize = state.length;
  FCompressed = true;
}

// Quotes go before line breaks, blanks collapse before tags shorten (so
// "<strong >" is shortened), and the centred paragraph pass sees what all
// others have left ("<p align=center >" has lost its blank by then).
void THTMLCompressor::RunPasses(WorkingState& state) const {
  // Where the tokenizer reads markup and text content, found once and kept
  // up to date by every pass; made before anything changes, so that running
  // out of memory for it leaves the document as it was.
  Outline outline = BuildOutline(state.Text());
  state.outline = &outline;
  if (FInvCommas) StripAttributeQuotes(state);
  if (FAllReturns || FReturns) {
    const bool cr_calls = CrCallsMayChange(state);
    if (cr_calls) ReplaceAll(state, "\r\r", "\r", false, false);
    ReplaceAll(state, "\n\n", "\n", false, false);
    if (FAllReturns) {
      if (cr_calls) {
        ReplaceAll(state, "\r\n", "", false, true);
        ReplaceAll(state, "\r", "", false, true);
      }
      ReplaceAll(state, "\n", "", false, true);
    }
  }
  // The five blank calls ("    ", "   ", "  ", "  " by " ", then " >" by
  // ">" before a tag's end) and the six short-tag calls (<strong, <em,
  // <strike with their attributes, and their end tags) run as one scan each
  // (Groups.h), with the same result.
  if (FSpaces) CollapseBlankGroup(state);
  // A start tag keeps its attributes, so that it still pairs with the
  // shortened end tag: <em class=x> becomes <i class=x>.
  if (FSimpleTags) ShortenTagGroup(state);
  if (FCenter && outline.aligned_paragraphs) {
    const std::int64_t before = state.length;
    ConvertCenteredParagraphs(state, "<p align=center>", "<center>", "</p>", "</center>");
    // A converted tag may read otherwise than the one it was (</p> leaves
    // SVG, </center> does not), so after a conversion the second call reads
    // the page again, as it would alone; it does so only if it finds its
    // tag. Where memory runs out for that, the reading it has still knows
    // every byte but what the conversions changed.
    if (state.length != before) state.outline = nullptr;
    try {
      ConvertCenteredParagraphs(state, "<p align=\"center\">", "<center>", "</p>", "</center>");
    } catch (const std::bad_alloc&) {
      state.outline = &outline;
      ConvertCenteredParagraphs(state, "<p align=\"center\">", "<center>", "</p>", "</center>");
    }
  }
}

// The extras read the page as the seven have left it. They run only where
// memory holds that reading: the seven's result is a whole page either way.
void THTMLCompressor::RunExtras(WorkingState& state) const {
  try {
    // One reading for every extra: each keeps what the next one uses of it
    // up to date.
    Outline outline = BuildOutline(state.Text(), true);
    if (FTidy) TidyMarkup(state, outline);
    if (FEndTags) OmitEndTags(state, outline);
    if (FComments) RemoveComments(state, outline);
    if (FReferences) DecodeReferences(state, outline);
    if (FDefaults) RemoveDefaults(state, outline);
    if (FMetaCharset) ShortenMetaCharset(state, outline);
  } catch (const std::bad_alloc&) {
  }
}

bool THTMLCompressor::SaveToFile(const std::filesystem::path& file_name) {
  std::error_code ignored;
  return SaveToFile(file_name, ignored);
}

bool THTMLCompressor::SaveToFile(const std::filesystem::path& file_name,
                                 std::error_code& error) noexcept {
  return SaveToFile(file_name, fileio::WriteOptions{}, error);
}

bool THTMLCompressor::SaveToFile(const std::filesystem::path& file_name,
                                 const fileio::WriteOptions& options,
                                 std::error_code& error) noexcept {
  if (!FLoaded) {
    error = std::make_error_code(std::errc::invalid_argument);  // nothing loaded
    return false;
  }
  const std::string_view document = Document();
  fileio::WriteOptions with_source = options;
  if (!with_source.new_file_permissions) with_source.new_file_permissions = FSourcePermissions;
  return fileio::ReplaceFile(file_name, {document.data(), document.size()}, error, with_source);
}

std::string_view THTMLCompressor::Document() const noexcept {
  const std::int64_t size = FCompressed ? FCompressedSize : FSize;
  return {FBuffer.data(), static_cast<std::size_t>(size)};
}

void THTMLCompressor::Clear() noexcept {
  FBuffer = ByteBlock();
  FSize = 0;
  FCompressedSize = 0;
  FCompressed = false;
  FUnchangedReason = {};
  FLoaded = false;
  FSourcePermissions.reset();
}

}  // namespace velmar
