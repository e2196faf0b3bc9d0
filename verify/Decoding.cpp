/*
 * Turns a page's bytes into UTF-8 text for the parser. DecodeForParser takes the decoder that
 * sniffing names, or picks UTF-8 or windows-1252 by whether the bytes validate. UTF-8 pages pass
 * through as a view of the input, UTF-16 pages are converted unit by unit, and any other encoding
 * is mapped byte by byte through the windows-1252 table. Converted text is built in the result's
 * storage, and text is pointed at it only once it is filled.
 */
#include "Decoding.h"

#include <cstdint>

#include "PageEncoding.h"

namespace velmar::verify {
namespace {

// Writes one code point as one to four UTF-8 bytes, chosen by its size; for example U+20AC becomes
// E2 82 AC. It does not reject surrogates, so FromUtf16 replaces lone ones before calling it.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size()) {
    const auto lead = static_cast<unsigned char>(text[k]);
    std::size_t length = 1;
    std::uint32_t code = lead;
    // Leads F0 to F4 start four bytes, E0 to EF three, and C2 to DF two. F5 to FF get length 0,
    // and C0, C1 and bare continuation bytes fail in the 0x80 branch.
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = lead <= 0xEF ? 3 : 0;
      code = lead & 0x0F;
    } else if (lead >= 0xC2) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0x80) {
      return false;
    }
    // A sequence cut short by the end of the text fails here instead of reading past it.
    if (length == 0 || text.size() - k < length) return false;
    for (std::size_t j = 1; j < length; ++j) {
      const auto next = static_cast<unsigned char>(text[k + j]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      // For example E0 80 80 decodes to 0, below 0x800, so it is an overlong form and fails.
      return false;
    }
    k += length;
  }
  return true;
}

// windows-1252's characters for the bytes 80 to 9F; the Encoding Standard
// gives the five it leaves open their C1 control code points.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string FromWindows1252(std::string_view page) {
  std::string text;
  text.reserve(page.size() + page.size() / 8);
  for (const char c : page) {
    const auto byte = static_cast<unsigned char>(c);
    // Only 80 to 9F go through the table; every other byte is its own code point, so 0xE9 becomes
    // U+00E9 and 0x80 becomes U+20AC.
    AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
  }
  return text;
}

std::string FromUtf16(std::string_view page, bool little_endian) {
  std::string text;
  text.reserve(page.size());
  auto unit = [&](std::size_t at) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(page[at]);
    const auto b = static_cast<unsigned char>(page[at + 1]);
    return little_endian ? (b << 8 | a) : (a << 8 | b);
  };
  std::size_t k = 0;
  for (; k + 1 < page.size(); k += 2) {
    const std::uint32_t first = unit(k);
    // A high surrogate pairs only when a full unit follows; D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = U+1F600.
    if (first >= 0xD800 && first <= 0xDBFF && k + 3 < page.size()) {
      const std::uint32_t second = unit(k + 2);
      if (second >= 0xDC00 && second <= 0xDFFF) {
        AppendUtf8(text, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        k += 2;
        continue;
      }
    }
    // A surrogate that is left unpaired becomes U+FFFD.
    AppendUtf8(text, first >= 0xD800 && first <= 0xDFFF ? 0xFFFD : first);
  }
  if (k < page.size()) AppendUtf8(text, 0xFFFD);  // half a code unit at the end
  return text;
}

}  // namespace

Decoded DecodeForParser(std::string_view page) {
  const PageEncoding sniffed = SniffEncoding(page);
  std::string_view decoder = sniffed.decoder;
  // With no decoder from sniffing, the bytes alone decide.
  if (decoder.empty()) decoder = IsValidUtf8(page) ? "UTF-8" : "windows-1252";
  Decoded decoded;
  if (decoder == "UTF-8") {
    decoded.encoding = "UTF-8";
    // No copy is made: text views the caller's page.
    decoded.text = page;
    return decoded;
  }
  if (decoder == "UTF-16LE" || decoder == "UTF-16BE") {
    const bool little = decoder == "UTF-16LE";
    const bool marked = sniffed.found == PageEncoding::Found::kByteOrderMark;
    decoded.encoding = little ? "UTF-16LE" : "UTF-16BE";
    // The two mark bytes are dropped only when sniffing found them.
    decoded.storage = FromUtf16(page.substr(marked ? 2 : 0), little);
  } else {
    // Every other encoding the compressor changes pages in is
    // ASCII-compatible: read as windows-1252, its markup parses the same.
    // The encoding compared is the one a browser would decode with.
    decoded.encoding = decoder;
    decoded.storage = FromWindows1252(page);
  }
  // Set only after storage holds its final contents.
  decoded.text = decoded.storage;
  return decoded;
}

}  // namespace velmar::verify
