// Skipping to the next byte that can matter.
//
// Every pass spends most of its time between the few bytes it acts on ("<",
// a blank, a line break). FindFirstOf jumps over the rest sixteen bytes at a
// time with SSE2 where the machine has it, and byte by byte elsewhere.

#ifndef VELMAR_ENGINE_BYTESCAN_H_
#define VELMAR_ENGINE_BYTESCAN_H_

#include <cassert>
#include <cstddef>
#include <cstring>

#include "ByteClasses.h"

#if defined(__SSE2__) && !defined(VELMAR_PORTABLE_SCAN)
#include <emmintrin.h>
#define VELMAR_HAVE_SSE2 1
#endif

namespace velmar {

// Up to four bytes to look for; unused slots repeat the last one given.
struct ByteSet {
  char a, b, c, d;
  static constexpr ByteSet Of(char x) { return {x, x, x, x}; }
  static constexpr ByteSet Of(char x, char y) { return {x, y, y, y}; }
  static constexpr ByteSet Of(char x, char y, char z) { return {x, y, z, z}; }
  static constexpr ByteSet Of(char x, char y, char z, char w) { return {x, y, z, w}; }
  constexpr bool Has(char x) const { return x == a || x == b || x == c || x == d; }
};

// The first position in [from, end) whose byte is in `set`, or `end`.
inline std::size_t FindFirstOf(const char* data, std::size_t from, std::size_t end, ByteSet set) {
  std::size_t pos = from;
  if (set.a == set.b && set.c == set.a && set.d == set.a) {
    // Tags and the gaps between them are short: look at the first bytes
    // before paying for a call.
#ifdef VELMAR_HAVE_SSE2
    const __m128i va = _mm_set1_epi8(set.a);
    for (int block = 0; block < 4 && pos + 16 <= end; ++block, pos += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, va)));
      if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#else
    for (const std::size_t near = from + 8 < end ? from + 8 : end; pos < near; ++pos) {
      if (data[pos] == set.a) return pos;
    }
#endif
    if (pos >= end) return end;
    const void* hit = std::memchr(data + pos, set.a, end - pos);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : end;
  }
#ifdef VELMAR_HAVE_SSE2
  const __m128i va = _mm_set1_epi8(set.a);
  const __m128i vb = _mm_set1_epi8(set.b);
  const __m128i vc = _mm_set1_epi8(set.c);
  const __m128i vd = _mm_set1_epi8(set.d);
  while (pos + 16 <= end) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)),
                     _mm_or_si128(_mm_cmpeq_epi8(chunk, vc), _mm_cmpeq_epi8(chunk, vd)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  for (; pos < end; ++pos) {
    if (set.Has(data[pos])) return pos;
  }
  return end;
}

// The first position p in [from, end) where `a` is followed by `b`, or whose
// byte is `c`; or `end`. A search text of two or more bytes can only start
// at such a pair, so a pass skips the lone first bytes too.
inline std::size_t FindPairOrByte(const char* data, std::size_t from, std::size_t end, char a,
                                  char b, char c) {
  std::size_t pos = from;
#ifdef VELMAR_HAVE_SSE2
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  while (pos + 17 <= end) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 1));
    const __m128i hits =
        _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(here, va), _mm_cmpeq_epi8(next, vb)),
                     _mm_cmpeq_epi8(here, vc));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  for (; pos < end; ++pos) {
    if (data[pos] == c || (data[pos] == a && pos + 1 < end && data[pos + 1] == b)) return pos;
  }
  return end;
}

// The first position p in [from, end) where `a` is followed by `b`; or `end`.
inline std::size_t FindPair(const char* data, std::size_t from, std::size_t end, char a, char b) {
  std::size_t pos = from;
#ifdef VELMAR_HAVE_SSE2
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  while (pos + 17 <= end) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 1));
    const __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(here, va), _mm_cmpeq_epi8(next, vb));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  for (; pos + 1 < end; ++pos) {
    if (data[pos] == a && data[pos + 1] == b) return pos;
  }
  return end;
}

// The first position p in [from, end) where `first` is followed by a byte
// in `second`; or `end`.
inline std::size_t FindPairOf(const char* data, std::size_t from, std::size_t end, char first,
                              ByteSet second) {
  std::size_t pos = from;
#ifdef VELMAR_HAVE_SSE2
  const __m128i lead = _mm_set1_epi8(first);
  const __m128i va = _mm_set1_epi8(second.a);
  const __m128i vb = _mm_set1_epi8(second.b);
  const __m128i vc = _mm_set1_epi8(second.c);
  while (pos + 17 <= end) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 1));
    const __m128i seconds = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(next, va), _mm_cmpeq_epi8(next, vb)), _mm_cmpeq_epi8(next, vc));
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lead), seconds)));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  for (; pos + 1 < end; ++pos) {
    if (data[pos] == first && second.Has(data[pos + 1])) return pos;
  }
  return end;
}

#ifdef VELMAR_HAVE_SSE2
// The bytes of `chunk` that are HTML whitespace (tab, LF, FF, CR, blank), as
// 0xFF, the others as 0.
inline __m128i Whitespace(__m128i chunk) {
  const __m128i low = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')),
                                   _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')));
  const __m128i high = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\f')),
                                    _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')));
  return _mm_or_si128(_mm_or_si128(low, high), _mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')));
}
#endif

// The first position p in [from, end) whose byte is `c`, or where two HTML
// whitespace bytes (tab, LF, FF, CR, blank) follow each other in [from,
// end); or `end`. Runs of whitespace are rare in text the other passes have
// been over, and single blanks common. The bytes up to `readable` (at
// least `end`) may be read, so that short texts between tags are looked at
// sixteen bytes at a time too.
inline std::size_t FindByteOrWhitespacePair(const char* data, std::size_t from, std::size_t end,
                                            [[maybe_unused]] std::size_t readable, char c) {
  std::size_t pos = from;
#ifdef VELMAR_HAVE_SSE2
  const __m128i vc = _mm_set1_epi8(c);
  const auto below = [](std::size_t bits) { return bits >= 16 ? 0xFFFFu : (1u << bits) - 1; };
  while (pos < end && pos + 17 <= readable) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 1));
    const auto bytes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, vc)));
    const auto pairs =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(Whitespace(here), Whitespace(next))));
    // A pair needs both its bytes before `end`.
    const unsigned mask = (bytes & below(end - pos)) | (pairs & below(end - pos - 1));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    pos += 16;
  }
  if (pos >= end) return end;
#endif
  for (; pos < end; ++pos) {
    if (data[pos] == c) return pos;
    if (pos + 1 < end && IsHtmlWhitespace(data[pos]) && IsHtmlWhitespace(data[pos + 1])) {
      return pos;
    }
  }
  return end;
}

// The first position p in [from, end) where `first` is followed by a byte
// that, with bit 0x20 set (which lowers the letters), is in `second`; or
// `end`. A filter for "<" and a tag name's first letter in any case: every
// such pair is found, and the caller checks the name itself.
inline std::size_t FindFoldedPair(const char* data, std::size_t from, std::size_t end, char first,
                                  ByteSet second) {
  std::size_t pos = from;
#ifdef VELMAR_HAVE_SSE2
  const __m128i lt = _mm_set1_epi8(first);
  const __m128i bit = _mm_set1_epi8(0x20);
  const __m128i va = _mm_set1_epi8(second.a);
  const __m128i vb = _mm_set1_epi8(second.b);
  const __m128i vc = _mm_set1_epi8(second.c);
  while (pos + 17 <= end) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i next =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 1)), bit);
    const __m128i names = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(next, va), _mm_cmpeq_epi8(next, vb)), _mm_cmpeq_epi8(next, vc));
    const unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lt), names)));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  for (; pos + 1 < end; ++pos) {
    if (data[pos] == first && second.Has(static_cast<char>(data[pos + 1] | 0x20))) return pos;
  }
  return end;
}

// The first position p in [from, end) where the three bytes `a`, `b`, `c`
// begin, a letter among them in any case (given in lower case); or `end`.
inline std::size_t FindFoldedTriple(const char* data, std::size_t from, std::size_t end, char a,
                                    char b, char c) {
  const auto fold = [](char x) -> char { return x >= 'a' && x <= 'z' ? 0x20 : 0; };
  std::size_t pos = from;
#ifdef VELMAR_HAVE_SSE2
  const auto match = [&](std::size_t at, char x) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    return _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(fold(x))), _mm_set1_epi8(x));
  };
  while (pos + 18 <= end) {
    const __m128i hits =
        _mm_and_si128(match(pos, a), _mm_and_si128(match(pos + 1, b), match(pos + 2, c)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  for (; pos + 2 < end; ++pos) {
    if ((data[pos] | fold(a)) == a && (data[pos + 1] | fold(b)) == b &&
        (data[pos + 2] | fold(c)) == c) {
      return pos;
    }
  }
  return end;
}

// The first position p in [from, end) where a start or end tag may begin
// whose name's first two bytes, with bit 0x20 set (which lowers the
// letters), are one of the `count` pairs in `pairs` (at most two, each two
// lower-case letters): "<" and the pair, or "</" and the pair; or `end`. A
// filter for the renames of tags: the caller checks the name itself.
inline std::size_t FindTagNamePrefix(const char* data, std::size_t from, std::size_t end,
                                     const char (*pairs)[2], int count) {
  std::size_t pos = from;
#ifdef VELMAR_HAVE_SSE2
  constexpr int kMost = 2;
  assert(count >= 1 && count <= kMost);
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i bit = _mm_set1_epi8(0x20);
  __m128i firsts[kMost], seconds[kMost];
  for (int k = 0; k < kMost; ++k) {
    firsts[k] = _mm_set1_epi8(pairs[k < count ? k : 0][0]);
    seconds[k] = _mm_set1_epi8(pairs[k < count ? k : 0][1]);
  }
  const auto load = [&](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  };
  while (pos + 19 <= end) {
    // Most blocks of 16 bytes hold no "<" at all.
    const unsigned lts = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(pos), lt)));
    if (lts != 0) {
      const __m128i first = load(pos + 1);
      const __m128i second = _mm_or_si128(load(pos + 2), bit);
      const __m128i third = _mm_or_si128(load(pos + 3), bit);
      const __m128i folded = _mm_or_si128(first, bit);
      __m128i start = _mm_setzero_si128();
      __m128i close = _mm_setzero_si128();
      for (int k = 0; k < kMost; ++k) {
        start = _mm_or_si128(start, _mm_and_si128(_mm_cmpeq_epi8(folded, firsts[k]),
                                                  _mm_cmpeq_epi8(second, seconds[k])));
        close = _mm_or_si128(close, _mm_and_si128(_mm_cmpeq_epi8(second, firsts[k]),
                                                  _mm_cmpeq_epi8(third, seconds[k])));
      }
      const __m128i hits = _mm_or_si128(start, _mm_and_si128(_mm_cmpeq_epi8(first, slash), close));
      const unsigned mask = lts & static_cast<unsigned>(_mm_movemask_epi8(hits));
      if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    pos += 16;
  }
#endif
  const auto pair_at = [&](std::size_t at) {
    if (at + 1 >= end) return false;
    for (int k = 0; k < count; ++k) {
      if ((data[at] | 0x20) == pairs[k][0] && (data[at + 1] | 0x20) == pairs[k][1]) return true;
    }
    return false;
  };
  for (; pos + 2 < end; ++pos) {
    if (data[pos] != '<') continue;
    if (pair_at(pos + 1) || (data[pos + 1] == '/' && pair_at(pos + 2))) return pos;
  }
  return end;
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_BYTESCAN_H_
