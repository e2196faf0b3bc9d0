// The References extra: character references to the five ASCII characters
// of markup, written as the character where a browser reads the same.
//
// Invariants:
//  1. Only in text that the tokenizer reads in its data state
//     (Outline::text_ampersands): never in a tag, a comment, or the text of
//     script, style, title, textarea and the other text elements, where
//     "&lt;/title&gt;" would become an end tag.
//  2. Only these references, ended by ";": &amp; &lt; &gt; &quot; &apos;
//     (and &AMP; &LT; &GT; &QUOT;), and &#N; / &#xH; for 34, 38, 39, 60 and
//     62. Each becomes one ASCII byte, the same in every encoding the
//     engine changes pages in.
//  3. A character goes in only where the tokenizer reads it as that
//     character: "&" not before a letter, a digit or "#" (which could begin
//     another reference); "<" not before a letter, "/", "!" or "?" (which
//     could begin a tag). ">", '"' and "'" are text wherever data is. None
//     of the five can extend a reference before it.
//  4. The first 1,024 bytes read as the same encoding (PrescanGuard.h):
//     otherwise the references in them stay; and those before a <meta>
//     that names a charset past those bytes stay, so that it stays past
//     them.
//  5. One forward scan, in place: the result is never longer.

#include <array>
#include <cstring>

#include "ByteClasses.h"
#include "MovingRanges.h"
#include "Outline.h"
#include "Passes.h"
#include "PrescanGuard.h"

namespace velmar {
namespace {

// The character of the reference at `at` (a "&"), with its length; 0 when
// it is none of invariant 2's.
char ReferenceAt(std::string_view text, std::size_t at, std::size_t& length) {
  struct Named {
    std::string_view name;
    char c;
  };
  static constexpr std::array<Named, 9> kNamed = {{{"&amp;", '&'},
                                                   {"&AMP;", '&'},
                                                   {"&lt;", '<'},
                                                   {"&LT;", '<'},
                                                   {"&gt;", '>'},
                                                   {"&GT;", '>'},
                                                   {"&quot;", '"'},
                                                   {"&QUOT;", '"'},
                                                   {"&apos;", '\''}}};
  const std::string_view rest = text.substr(at);
  if (rest.size() < 4) return 0;
  if (rest[1] != '#') {
    for (const Named& named : kNamed) {
      if (rest.starts_with(named.name)) {
        length = named.name.size();
        return named.c;
      }
    }
    return 0;
  }
  const bool hex = rest[2] == 'x' || rest[2] == 'X';
  std::size_t pos = hex ? 3 : 2;
  unsigned value = 0;
  const std::size_t digits_begin = pos;
  for (; pos < rest.size() && pos < digits_begin + 8; ++pos) {
    const char c = rest[pos];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && Lowered(c) >= 'a' && Lowered(c) <= 'f') {
      digit = static_cast<unsigned>(Lowered(c) - 'a' + 10);
    } else {
      break;
    }
    value = value * (hex ? 16 : 10) + digit;
  }
  if (pos == digits_begin || pos >= rest.size() || rest[pos] != ';') return 0;
  if (value != 34 && value != 38 && value != 39 && value != 60 && value != 62) return 0;
  length = pos + 1;
  return static_cast<char>(value);
}

// Whether `c`, written at a position followed by `next` (or by nothing
// when `at_end`), is read as that character (invariant 3).
bool ReadsAsItself(char c, char next, bool at_end) {
  if (at_end) return true;
  if (c == '&') return !IsAsciiLetter(next) && !(next >= '0' && next <= '9') && next != '#';
  if (c == '<') return !IsAsciiLetter(next) && next != '/' && next != '!' && next != '?';
  return true;
}

// The rewrite, with the references from `from` on decoded, as a stream of pieces:
// copy(begin, end) for bytes kept, put(c) for a decoded character. Stops
// when `more()` says so.
template <typename Copy, typename Put, typename More>
void Decode(std::string_view text, const Outline& outline, std::size_t from, Copy copy, Put put,
            More more) {
  std::size_t kept = 0;  // bytes before this are handed out
  for (const auto& ampersand : outline.text_ampersands) {
    if (!more()) return;
    const auto at = static_cast<std::size_t>(ampersand.first);
    if (at < std::max(kept, from)) continue;
    std::size_t length = 0;
    const char c = ReferenceAt(text, at, length);
    if (c != 0 && ReadsAsItself(c, at + length < text.size() ? text[at + length] : 0,
                                at + length == text.size())) {
      copy(kept, at);
      put(c);
      kept = at + length;
    }
  }
  copy(kept, text.size());
}

}  // namespace

void DecodeReferences(WorkingState& state, Outline& outline) {
  const std::string_view text = state.Text();
  // With the first bytes at stake (their result gathered without moving
  // anything), the references in them stay.
  const std::size_t from = ChangesFrom(text, [&] {
    std::array<char, kPrescanBytes> head{};
    std::size_t gathered = 0;
    bool changed = false;
    Decode(
        text, outline, 0,
        [&](std::size_t begin, std::size_t end) {
          const std::size_t take = std::min(end - begin, kPrescanBytes - gathered);
          std::memcpy(head.data() + gathered, text.data() + begin, take);
          gathered += take;
        },
        [&](char c) {
          changed = true;
          if (gathered < kPrescanBytes) head[gathered++] = c;
        },
        [&] { return gathered < kPrescanBytes; });
    return changed && PrescanReadsOtherwise(text, std::string_view(head.data(), gathered));
  });
  char* const data = state.buffer.data();
  // The tags that the extras after this one rewrite move with the text.
  MovingRanges tags_moving(outline.attribute_tags);
  std::size_t write = 0;
  Decode(
      text, outline, from,
      [&](std::size_t begin, std::size_t end) {
        tags_moving.Kept(static_cast<std::int64_t>(begin), static_cast<std::int64_t>(end),
                         static_cast<std::int64_t>(write));
        if (write != begin) std::memmove(data + write, data + begin, end - begin);
        write += end - begin;
      },
      [&](char c) { data[write++] = c; }, [] { return true; });
  state.length = static_cast<std::int64_t>(write);
}

}  // namespace velmar
