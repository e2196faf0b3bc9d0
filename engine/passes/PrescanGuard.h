// What a browser reads of a page before it decodes it: a byte-order mark,
// then a <meta charset> in the first 1,024 bytes (encoding/PageEncoding.h).
// An extra that removes bytes brings later ones into those first bytes;
// it must leave what they say as it was.

#ifndef VELMAR_ENGINE_PASSES_PRESCANGUARD_H_
#define VELMAR_ENGINE_PASSES_PRESCANGUARD_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "ByteClasses.h"
#include "ByteScan.h"
#include "PageEncoding.h"

namespace velmar {

inline constexpr std::size_t kPrescanBytes = 1024;

// Whether `head_after`, the first bytes of a rewrite of `before` (all of it
// when shorter than kPrescanBytes), reads as another encoding or begins
// with a byte-order mark that `before` did not begin with.
inline bool PrescanReadsOtherwise(std::string_view before, std::string_view head_after) {
  const PageEncoding was = SniffEncoding(before.substr(0, std::min(before.size(), kPrescanBytes)));
  const PageEncoding is = SniffEncoding(head_after);
  return was.found != is.found || was.name != is.name || was.decoder != is.decoder ||
         (BeginsWithByteOrderMark(head_after) && !BeginsWithByteOrderMark(before));
}

// The next "<m" or "<M" in `text` from `from` on, where a "<meta" may
// begin; text.size() when there is none. Every page is searched so, once
// per extra: sixteen bytes at a time, not tag by tag.
inline std::size_t NextMetaStart(std::string_view text, std::size_t from) {
  if (from >= text.size()) return text.size();
  return FindFoldedPair(text.data(), from, text.size(), '<', ByteSet::Of('m'));
}

// Where the first <meta> that names a charset and does not lie wholly in
// the first kPrescanBytes of `text` begins; npos when there is none. A
// browser's own reader of <meta> may look past a <title> or stop where the
// prescan would not, so an extra that removes bytes keeps what lies before
// it: no such <meta> comes into the first bytes.
// Each byte is looked at a bounded number of times: a "<meta" inside
// another's tag ends where that one does, and holds no "charset" that one
// does not.
inline std::size_t FirstMetaBeyondPrescan(std::string_view text) {
  for (std::size_t at = NextMetaStart(text, 0); at < text.size();) {
    if (!MatchesAt(text, at + 1, "meta")) {
      at = NextMetaStart(text, at + 1);
      continue;
    }
    const std::size_t close = text.find('>', at);
    const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
    if (end > kPrescanBytes) {
      for (std::size_t k = at; k + 7 <= end; ++k) {
        if (MatchesAt(text, k, "charset")) return at;
      }
    }
    at = NextMetaStart(text, end);
  }
  return std::string_view::npos;
}

// Whether `text` holds a "<meta" in any letter case: only then can bytes
// going bring the prescan to one that names a charset (one past the first
// 1,024 bytes, or one the prescan reads as part of a comment that a pass
// removes, "<!--x--!>" being no comment's end to it).
inline bool HasMeta(std::string_view text) {
  for (std::size_t at = NextMetaStart(text, 0); at < text.size();
       at = NextMetaStart(text, at + 1)) {
    if (MatchesAt(text, at + 1, "meta")) return true;
  }
  return false;
}

// Where an extra that removes bytes may change `text` from: past the
// first <meta> that names a charset beyond the first bytes
// (FirstMetaBeyondPrescan), else past the first bytes where
// `head_reads_otherwise()` finds that the result's would read otherwise
// (PrescanReadsOtherwise), else from the start.
template <typename HeadReadsOtherwise>
std::size_t ChangesFrom(std::string_view text, HeadReadsOtherwise head_reads_otherwise) {
  const std::size_t meta = FirstMetaBeyondPrescan(text);
  if (meta != std::string_view::npos) return std::max(meta, kPrescanBytes);
  return head_reads_otherwise() ? kPrescanBytes : 0;
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_PASSES_PRESCANGUARD_H_
