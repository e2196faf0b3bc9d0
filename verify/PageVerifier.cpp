// Compare: two decodings, two parses, two readings, the first item where
// they part.
//
// Conventions:
//  1. Each parse runs in an arena of its own (ParseArena): every block the
//     parser asks for is counted and linked, so that the whole tree goes
//     with one walk over the blocks when the reading is taken, never with
//     the parser's recursive free, which a deep page overflows the stack
//     with.
//  2. A parse that would pass its memory or time budget is abandoned from
//     inside the allocator with longjmp: the parser is C and holds nothing
//     but arena blocks, and no C++ object lives between the setjmp and the
//     allocator, so nothing is skipped that needs undoing but the arena,
//     which the caller frees. A failed allocation is abandoned the same way.
//  3. Before any parse, the page's shape (PageShape.h) is held against the
//     limits, so that the common ways to make the parser slow are told
//     apart from a slow machine, with where they are.

#include "PageVerifier.h"

#include <gumbo.h>

#include <chrono>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Decoding.h"
#include "EndTags.h"
#include "OptionalTags.h"
#include "Outline.h"
#include "PageShape.h"
#include "Reading.h"

namespace velmar::verify {
namespace {

// The blocks of one parse (convention 1) and its budgets (convention 2).
// Small blocks are cut from chunks one after the other and never given back
// one by one: the parser frees mostly the buffers of tokens it has copied
// into the tree, and a header per block would cost more than they do. Large
// blocks (a long text's buffer as it doubles) each get chunks of their own,
// freed when the parser frees them. Every chunk is aligned to its size, so
// the chunk a block lies in, and with it how to free the block, is found
// from the block's address.
class ParseArena {
 public:
  enum Failure { kNone, kMemory, kTime };

  ParseArena(std::size_t memory_budget, std::chrono::steady_clock::duration time_budget)
      : memory_budget_(memory_budget), deadline_(std::chrono::steady_clock::now() + time_budget) {}
  ~ParseArena() {
    while (chunks_ != nullptr) Release(chunks_);
  }
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  // Parses `text` (UTF-8) in the arena; null when a budget ran out or
  // memory did, and failure() says which.
  GumboOutput* Parse(std::string_view text) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseArena::Allocate;
    options.deallocator = &ParseArena::Deallocate;
    options.userdata = this;
    // The parse errors are not looked at, but Gumbo 0.10.1 must record
    // them: once it stops, it no longer clears the name of an attribute
    // it drops as a second of its name, and joins that name to the next
    // attribute's (<a x=1 x y=2> would read as x=1 and xy=2). They count
    // against the memory budget like the tree.
    options.max_errors = -1;
    options.tab_stop = 1;  // columns in bytes
    if (setjmp(escape_) != 0) return nullptr;
    return gumbo_parse_with_options(&options, text.data(), text.size());
  }

  Failure failure() const { return failure_; }

 private:
  static constexpr std::size_t kAlignment = alignof(std::max_align_t);
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
  static constexpr std::size_t kLargeBytes = kChunkBytes / 4;

  // At the start of every chunk, or run of chunks for one large block.
  struct alignas(std::max_align_t) Chunk {
    bool large;
    std::size_t bytes;  // of the run
    Chunk* previous;
    Chunk* next;
  };

  static void* Allocate(void* userdata, std::size_t size) {
    auto& arena = *static_cast<ParseArena*>(userdata);
    if ((++arena.calls_ & 1023) == 0 && std::chrono::steady_clock::now() > arena.deadline_) {
      arena.Abandon(kTime);
    }
    size = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (size >= kLargeBytes) return arena.NewChunk(size, true) + 1;
    if (arena.left_ < size) {
      Chunk* chunk = arena.NewChunk(kChunkBytes - sizeof(Chunk), false);
      arena.next_ = reinterpret_cast<char*>(chunk + 1);
      arena.left_ = kChunkBytes - sizeof(Chunk);
    }
    char* block = arena.next_;
    arena.next_ += size;
    arena.left_ -= size;
    return block;
  }

  static void Deallocate(void* userdata, void* block) {
    if (block == nullptr) return;
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    auto* chunk = reinterpret_cast<Chunk*>(address & ~(kChunkBytes - 1));
    // A small block goes with its chunk, when the arena does.
    if (chunk->large) static_cast<ParseArena*>(userdata)->Release(chunk);
  }

  // A run of chunks with room for `size` bytes after its header, linked in.
  Chunk* NewChunk(std::size_t size, bool large) {
    const std::size_t bytes = (sizeof(Chunk) + size + kChunkBytes - 1) & ~(kChunkBytes - 1);
    if (used_ + bytes > memory_budget_) Abandon(kMemory);
    auto* chunk = static_cast<Chunk*>(std::aligned_alloc(kChunkBytes, bytes));
    if (chunk == nullptr) Abandon(kMemory);
    *chunk = {large, bytes, nullptr, chunks_};
    if (chunks_ != nullptr) chunks_->previous = chunk;
    chunks_ = chunk;
    used_ += bytes;
    return chunk;
  }

  void Release(Chunk* chunk) {
    if (chunk->previous != nullptr) chunk->previous->next = chunk->next;
    if (chunk->next != nullptr) chunk->next->previous = chunk->previous;
    if (chunks_ == chunk) chunks_ = chunk->next;
    used_ -= chunk->bytes;
    std::free(chunk);
  }

  [[noreturn]] void Abandon(Failure failure) {
    failure_ = failure;
    std::longjmp(escape_, 1);
  }

  std::size_t memory_budget_;
  std::chrono::steady_clock::time_point deadline_;
  std::jmp_buf escape_;
  Chunk* chunks_ = nullptr;
  char* next_ = nullptr;  // the free rest of the newest small chunk
  std::size_t left_ = 0;
  std::size_t used_ = 0;  // chunks held
  std::size_t calls_ = 0;
  Failure failure_ = kNone;
};

// Messages are built piece by piece: GCC 12 warns falsely (-Wrestrict)
// about "literal" + std::string at -O2, depending on what it inlines.
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (std::string_view piece : pieces) joined += piece;
  return joined;
}

std::string Quoted(std::string_view name) { return Join({"'", name, "'"}); }

std::string_view NameOf(std::string_view start) { return start.substr(0, start.find('\0')); }

// What differs between two start tags, by their items' contents.
std::string DescribeStarts(std::string_view was, std::string_view is) {
  const std::string_view was_name = NameOf(was);
  const std::string_view is_name = NameOf(is);
  if (was_name != is_name) {
    return Join({"<", was_name, "> became <", is_name, ">"});
  }
  const auto was_attributes = Reading::AttributesOf(was);
  const auto is_attributes = Reading::AttributesOf(is);
  for (std::size_t k = 0; k < was_attributes.size(); ++k) {
    if (k >= is_attributes.size() || was_attributes[k].first != is_attributes[k].first) {
      return Join({"attribute ", Quoted(was_attributes[k].first), " lost"});
    }
    if (was_attributes[k].second != is_attributes[k].second) {
      return Join({"attribute ", Quoted(was_attributes[k].first), " differs"});
    }
  }
  return Join({"attribute ", Quoted(is_attributes[was_attributes.size()].first), " appears"});
}

// What differs between the formatting two kFormat items name (or none, for
// an item of another kind).
std::string DescribeFormats(std::string_view was, std::string_view is) {
  auto next = [](std::string_view& rest) {
    const std::size_t end = rest.find('\x01');
    const std::string_view start = rest.substr(0, end);
    rest.remove_prefix(std::min(rest.size(), end + 1));
    return start;
  };
  while (!was.empty() || !is.empty()) {
    if (is.empty()) {
      const std::string_view start = next(was);
      return Join({"element <", NameOf(start), "> lost or moved"});
    }
    if (was.empty()) {
      const std::string_view start = next(is);
      return Join({"element <", NameOf(start), "> appears"});
    }
    const std::string_view was_start = next(was);
    const std::string_view is_start = next(is);
    if (was_start != is_start) return DescribeStarts(was_start, is_start);
  }
  return "elements nest differently";
}

// What differs between two items that are not equal.
std::string Describe(const Reading& before, const Item& was, const Reading& after, const Item& is) {
  if (was.kind == Item::kGap) return "words run together";
  if (is.kind == Item::kGap) return "a blank appears";
  if (was.kind == Item::kFormat || is.kind == Item::kFormat) {
    return DescribeFormats(was.kind == Item::kFormat ? before.Content(was) : "",
                           is.kind == Item::kFormat ? after.Content(is) : "");
  }
  const std::string was_name(before.Name(was));
  if (was.kind != is.kind) {
    if (was.kind == Item::kStart) return Join({"element <", was_name, "> lost or moved"});
    if (was.kind == Item::kEnd || is.kind == Item::kEnd) return "elements nest differently";
    if (is.kind == Item::kStart) return Join({"element <", after.Name(is), "> appears"});
    return "text differs";
  }
  switch (was.kind) {
    case Item::kStart:
      return DescribeStarts(before.Content(was), after.Content(is));
    case Item::kEnd:
      return "elements nest differently";
    case Item::kWord:
      return "text differs";
    case Item::kText:
      return Join({"text in <", was_name, "> differs"});
    case Item::kComment:
      return "comment differs";
    case Item::kDoctype:
      return "doctype or quirks mode differs";
    case Item::kGap:
    case Item::kFormat:
      break;
  }
  return "text differs";
}

bool Same(const Reading& before, const Item& a, const Reading& after, const Item& b) {
  return a.kind == b.kind && before.Content(a) == after.Content(b);
}

Difference At(std::string what, const Item& where) {
  return {std::move(what), where.line, where.column};
}

// Where `offset` lies in `text`, as a line and a column from 1.
Difference AtOffset(std::string what, std::string_view text, std::size_t offset) {
  Difference difference{std::move(what), 1, 1};
  for (std::size_t k = 0; k < offset && k < text.size(); ++k) {
    if (text[k] == '\n') {
      ++difference.line;
      difference.column = 1;
    } else {
      ++difference.column;
    }
  }
  return difference;
}

// Why a page cannot be read within the limits, or nothing.
std::optional<Difference> PastTheLimits(std::string_view text) {
  const PageShape shape = MeasureShape(text);
  if (shape.nesting > kDeepestNesting) {
    return AtOffset(Join({"nesting deeper than ", std::to_string(kDeepestNesting)}), text,
                    shape.where);
  }
  if (shape.attributes > kMostAttributes) {
    return AtOffset(Join({"more than ", std::to_string(kMostAttributes), " attributes in one tag"}),
                    text, shape.where);
  }
  return std::nullopt;
}

// The reading of one decoded page, or why there is none.
// The budget is memory in proportion to the page (the parser keeps a node,
// its text and positions for every token) and a few times what a plain
// parse of that size takes on a slow machine.
std::optional<Difference> Read(std::string_view page_text, const Budget& budget,
                               const Allowances& allowances, Reading& reading) {
  std::string cut;
  const std::string_view text = CutEndTags(page_text, cut);
  if (std::optional<Difference> past = PastTheLimits(text)) return past;
  const auto megabytes = static_cast<std::chrono::steady_clock::rep>(text.size() >> 20);
  const std::size_t memory = budget.memory_base + budget.memory_per_byte * text.size();
  ParseArena arena(memory, budget.time_base + budget.time_per_megabyte * megabytes);
  const GumboOutput* output = arena.Parse(text);
  if (output == nullptr) {
    Difference failure;
    failure.what = arena.failure() == ParseArena::kTime ? "too slow to parse" : "out of memory";
    failure.has_position = false;
    return failure;
  }
  // The reading is held while the other page is parsed and read: it has a
  // budget of its own.
  if (!ReadPage(*output, text.size(), budget.reading_base + budget.reading_per_byte * text.size(),
                allowances, reading)) {
    Difference failure;
    failure.what = "out of memory";
    failure.has_position = false;
    return failure;
  }
  return std::nullopt;
}

// Two decoded pages read and compared.
std::optional<Difference> CompareTexts(std::string_view text, std::string_view compressed_text,
                                       const Budget& budget, const Allowances& allowances) {
  Reading before;
  Reading after;
  if (std::optional<Difference> failure = Read(text, budget, allowances, before)) return failure;
  if (std::optional<Difference> failure = Read(compressed_text, budget, allowances, after)) {
    if (failure->has_position) failure->what += " after compression";
    return failure;
  }
  const std::vector<Item>& was = before.items;
  const std::vector<Item>& is = after.items;
  const std::size_t common = std::min(was.size(), is.size());
  for (std::size_t k = 0; k < common; ++k) {
    if (!Same(before, was[k], after, is[k])) {
      return At(Describe(before, was[k], after, is[k]), was[k]);
    }
  }
  if (was.size() > common) return At("content lost", was[common]);
  if (is.size() > common) {
    return was.empty() ? Difference{"content appears", 1, 1} : At("content appears", was.back());
  }
  return std::nullopt;
}

// The doctype token that decides the page's mode (the first token but
// whitespace and comments), as [begin, end), or none.
std::optional<std::pair<std::size_t, std::size_t>> DecidingDoctype(std::string_view text) {
  for (const Span& span : BuildOutline(text).spans) {
    if (span.kind != Span::kTag || text[static_cast<std::size_t>(span.begin) + 1] != '!') continue;
    if (span.sides != 0) return std::nullopt;  // after content: ignored
    return std::pair{static_cast<std::size_t>(span.begin), static_cast<std::size_t>(span.end)};
  }
  return std::nullopt;
}

// `text` with its doctype [begin, end) replaced by one of the same length,
// where it can be, that puts a parser in quirks mode or in no-quirks mode.
std::string WithDoctype(std::string_view text, std::pair<std::size_t, std::size_t> doctype,
                        bool quirks) {
  std::string replacement = quirks ? "<!DOCTYPE x" : "<!DOCTYPE html";
  const std::size_t length = doctype.second - doctype.first;
  if (replacement.size() + 1 < length) replacement.append(length - replacement.size() - 1, ' ');
  replacement += '>';
  std::string result(text.substr(0, doctype.first));
  result += replacement;
  result += text.substr(doctype.second);
  return result;
}

}  // namespace

std::optional<Difference> Compare(std::string_view original, std::string_view compressed) {
  return Compare(original, compressed, Budget());
}

std::optional<Difference> Compare(std::string_view original, std::string_view compressed,
                                  const Allowances& allowances) {
  return Compare(original, compressed, Budget(), allowances);
}

std::optional<Difference> Compare(std::string_view original, std::string_view compressed,
                                  const Budget& budget, const Allowances& allowances) {
  try {
    const Decoded text = DecodeForParser(original);
    const Decoded compressed_text = DecodeForParser(compressed);
    if (text.encoding != compressed_text.encoding) {
      return Difference{Join({"read as ", compressed_text.encoding, " instead of ", text.encoding}),
                        1, 1};
    }
    if (std::optional<Difference> difference =
            CompareTexts(text.text, compressed_text.text, budget, allowances)) {
      return difference;
    }
    // The parser's mode, which decides whether a <table> closes a p, is
    // the browser's only for the doctypes known to rule quirks mode out
    // (a missing doctype is quirks for every parser): for any other, the
    // pages must read the same both ways.
    const auto doctype = DecidingDoctype(text.text);
    if (!doctype ||
        RulesOutQuirks(text.text.substr(doctype->first, doctype->second - doctype->first))) {
      return std::nullopt;
    }
    const auto compressed_doctype = DecidingDoctype(compressed_text.text);
    if (!compressed_doctype) return Difference{"doctype lost", 1, 1};
    for (const bool quirks : {true, false}) {
      const std::string before = WithDoctype(text.text, *doctype, quirks);
      const std::string after = WithDoctype(compressed_text.text, *compressed_doctype, quirks);
      if (std::optional<Difference> difference = CompareTexts(before, after, budget, allowances)) {
        difference->what += quirks ? " in quirks mode" : " in no-quirks mode";
        return difference;
      }
    }
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    Difference failure;
    failure.what = "out of memory";
    failure.has_position = false;
    return failure;
  }
}

}  // namespace velmar::verify
