// SniffEncoding: a byte-order mark, then the prescan of the HTML standard
// (13.2.3.2 "Determining the character encoding", "prescan a byte stream to
// determine its encoding", "get an attribute", and "extract a character
// encoding from a meta element"), step for step, on the first 1,024 bytes.
//
// Conventions:
//  1. Bytes are looked at as the standard looks at them: ASCII letters in any
//     case, whitespace as 09 0A 0C 0D 20. Nothing past the first 1,024
//     bytes, and nothing past the page, is read.
//  2. A label is looked up in the Encoding Standard's table of labels; one it
//     does not know is no encoding, and the prescan goes on, as a browser's
//     would. UTF-32 is the one exception: no browser decodes it, but a page
//     that says it is UTF-32 is left alone all the same.

#include "PageEncoding.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace velmar {
namespace {

constexpr std::size_t kPrescanBytes = 1024;

struct Label {
  std::string_view label;
  std::string_view name;
};

// The Encoding Standard's labels, each with the encoding it names.
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"ibm866", "IBM866"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso88592", "ISO-8859-2"},
    {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso-ir-109", "ISO-8859-3"},
    {"iso8859-3", "ISO-8859-3"},
    {"iso88593", "ISO-8859-3"},
    {"iso_8859-3", "ISO-8859-3"},
    {"iso_8859-3:1988", "ISO-8859-3"},
    {"l3", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-ir-110", "ISO-8859-4"},
    {"iso8859-4", "ISO-8859-4"},
    {"iso88594", "ISO-8859-4"},
    {"iso_8859-4", "ISO-8859-4"},
    {"iso_8859-4:1988", "ISO-8859-4"},
    {"l4", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-ir-144", "ISO-8859-5"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso88595", "ISO-8859-5"},
    {"iso_8859-5", "ISO-8859-5"},
    {"iso_8859-5:1988", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"},
    {"asmo-708", "ISO-8859-6"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"ecma-114", "ISO-8859-6"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-6-e", "ISO-8859-6"},
    {"iso-8859-6-i", "ISO-8859-6"},
    {"iso-ir-127", "ISO-8859-6"},
    {"iso8859-6", "ISO-8859-6"},
    {"iso88596", "ISO-8859-6"},
    {"iso_8859-6", "ISO-8859-6"},
    {"iso_8859-6:1987", "ISO-8859-6"},
    {"csisolatingreek", "ISO-8859-7"},
    {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-ir-126", "ISO-8859-7"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso88597", "ISO-8859-7"},
    {"iso_8859-7", "ISO-8859-7"},
    {"iso_8859-7:1987", "ISO-8859-7"},
    {"sun_eu_greek", "ISO-8859-7"},
    {"csiso88598e", "ISO-8859-8"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"hebrew", "ISO-8859-8"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-8-e", "ISO-8859-8"},
    {"iso-ir-138", "ISO-8859-8"},
    {"iso8859-8", "ISO-8859-8"},
    {"iso88598", "ISO-8859-8"},
    {"iso_8859-8", "ISO-8859-8"},
    {"iso_8859-8:1988", "ISO-8859-8"},
    {"visual", "ISO-8859-8"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"iso-8859-8-i", "ISO-8859-8-I"},
    {"logical", "ISO-8859-8-I"},
    {"csisolatin6", "ISO-8859-10"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso-ir-157", "ISO-8859-10"},
    {"iso8859-10", "ISO-8859-10"},
    {"iso885910", "ISO-8859-10"},
    {"l6", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso8859-13", "ISO-8859-13"},
    {"iso885913", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso885914", "ISO-8859-14"},
    {"csisolatin9", "ISO-8859-15"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso885915", "ISO-8859-15"},
    {"iso_8859-15", "ISO-8859-15"},
    {"l9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"csmacintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"iso8859-11", "windows-874"},
    {"iso885911", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1250", "windows-1250"},
    {"windows-1250", "windows-1250"},
    {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"windows-1251", "windows-1251"},
    {"x-cp1251", "windows-1251"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"ascii", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-ir-100", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"windows-1253", "windows-1253"},
    {"x-cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"csisolatin5", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-148", "windows-1254"},
    {"iso8859-9", "windows-1254"},
    {"iso88599", "windows-1254"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"l5", "windows-1254"},
    {"latin5", "windows-1254"},
    {"windows-1254", "windows-1254"},
    {"x-cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"windows-1255", "windows-1255"},
    {"x-cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"windows-1256", "windows-1256"},
    {"x-cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"windows-1257", "windows-1257"},
    {"x-cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"windows-1258", "windows-1258"},
    {"x-cp1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"gb18030", "gb18030"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    {"cseuckr", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"euc-kr", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    // Decoded as one U+FFFD for the whole page.
    {"csiso2022kr", "replacement"},
    {"hz-gb-2312", "replacement"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-kr", "replacement"},
    {"replacement", "replacement"},
    {"unicodefffe", "UTF-16BE"},
    {"utf-16be", "UTF-16BE"},
    {"csunicode", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"},
    {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"},
    {"x-user-defined", "x-user-defined"},
    // Not the Encoding Standard's (convention 2).
    {"utf-32", "UTF-32"},
    {"utf-32le", "UTF-32"},
    {"utf-32be", "UTF-32"},
};

bool IsSpace(unsigned char c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
bool IsLetter(unsigned char c) { return Lower(c) >= 'a' && Lower(c) <= 'z'; }

// Whether `text` holds `literal` (lower case) at `at`, in any letter case.
bool HasAt(std::string_view text, std::size_t at, std::string_view literal) {
  if (at > text.size() || text.size() - at < literal.size()) return false;
  for (std::size_t k = 0; k < literal.size(); ++k) {
    if (Lower(static_cast<unsigned char>(text[at + k])) != literal[k]) return false;
  }
  return true;
}

// "Get an encoding": the encoding a label names, or empty.
std::string_view EncodingOf(std::string_view label) {
  while (!label.empty() && IsSpace(static_cast<unsigned char>(label.front()))) {
    label.remove_prefix(1);
  }
  while (!label.empty() && IsSpace(static_cast<unsigned char>(label.back()))) {
    label.remove_suffix(1);
  }
  for (const Label& known : kLabels) {
    if (known.label.size() == label.size() && HasAt(label, 0, known.label)) return known.name;
  }
  return {};
}

// An attribute as "get an attribute" gives it: names and values lowered,
// at most as long as the prescanned bytes, so a fixed buffer holds them.
struct Attribute {
  std::array<char, kPrescanBytes> name_bytes;
  std::array<char, kPrescanBytes> value_bytes;
  std::size_t name_length = 0;
  std::size_t value_length = 0;
  std::string_view name() const { return {name_bytes.data(), name_length}; }
  std::string_view value() const { return {value_bytes.data(), value_length}; }
};

// The prescan over `bytes` (the first 1,024 of the page). Returns the label
// the standard's algorithm settles on, or empty.
class Prescan {
 public:
  explicit Prescan(std::string_view bytes) : bytes_(bytes) {}

  std::string_view Run() {
    for (; pos_ < bytes_.size(); ++pos_) {
      if (HasAt(bytes_, pos_, "<!--")) {
        // To the ">" of the first "-->", whose dashes may be those of "<!--".
        const std::size_t end = bytes_.find("-->", pos_ + 2);
        if (end == std::string_view::npos) return {};
        pos_ = end + 2;
      } else if (HasAt(bytes_, pos_, "<meta") && pos_ + 5 < bytes_.size() &&
                 (IsSpace(At(pos_ + 5)) || At(pos_ + 5) == '/')) {
        pos_ += 5;
        if (const std::string_view encoding = Meta(); !encoding.empty()) return encoding;
        if (pos_ >= bytes_.size()) return {};
      } else if (At(pos_) == '<' &&
                 ((pos_ + 1 < bytes_.size() && IsLetter(At(pos_ + 1))) ||
                  (pos_ + 2 < bytes_.size() && At(pos_ + 1) == '/' && IsLetter(At(pos_ + 2))))) {
        while (pos_ < bytes_.size() && !IsSpace(At(pos_)) && At(pos_) != '>') ++pos_;
        Attribute ignored;
        while (GetAttribute(ignored)) {
        }
        if (pos_ >= bytes_.size()) return {};
      } else if (HasAt(bytes_, pos_, "<!") || HasAt(bytes_, pos_, "</") ||
                 HasAt(bytes_, pos_, "<?")) {
        const std::size_t end = bytes_.find('>', pos_ + 1);
        if (end == std::string_view::npos) return {};
        pos_ = end;
      }
    }
    return {};
  }

 private:
  unsigned char At(std::size_t pos) const { return static_cast<unsigned char>(bytes_[pos]); }

  // The attributes of a <meta>, from just after its name.
  std::string_view Meta() {
    bool seen[3] = {false, false, false};  // http-equiv, content, charset
    bool got_pragma = false;
    enum { kUnknown, kYes, kNo } need_pragma = kUnknown;
    std::string_view charset;
    Attribute attribute;
    while (GetAttribute(attribute)) {
      const std::string_view name = attribute.name();
      const int which = name == "http-equiv" ? 0
                        : name == "content"  ? 1
                        : name == "charset"  ? 2
                                             : -1;
      if (which < 0 || seen[which]) continue;
      seen[which] = true;
      if (which == 0) {
        got_pragma = got_pragma || attribute.value() == "content-type";
      } else if (which == 1) {
        if (charset.empty()) {
          charset = EncodingOf(ExtractFromContent(attribute.value()));
          if (!charset.empty()) need_pragma = kYes;
        }
      } else {
        charset = EncodingOf(attribute.value());
        need_pragma = kNo;
      }
    }
    if (need_pragma == kUnknown || (need_pragma == kYes && !got_pragma) || charset.empty()) {
      return {};
    }
    return charset;
  }

  // "Extract a character encoding from a meta element": the label after
  // "charset=" in a content attribute's value, or empty.
  static std::string_view ExtractFromContent(std::string_view value) {
    for (std::size_t pos = 0;;) {
      const std::size_t found = value.find("charset", pos);
      if (found == std::string_view::npos) return {};
      pos = found + 7;
      while (pos < value.size() && IsSpace(static_cast<unsigned char>(value[pos]))) ++pos;
      if (pos >= value.size() || value[pos] != '=') continue;
      ++pos;
      while (pos < value.size() && IsSpace(static_cast<unsigned char>(value[pos]))) ++pos;
      if (pos >= value.size()) return {};
      if (value[pos] == '"' || value[pos] == '\'') {
        const std::size_t close = value.find(value[pos], pos + 1);
        if (close == std::string_view::npos) return {};
        return value.substr(pos + 1, close - pos - 1);
      }
      std::size_t end = pos;
      while (end < value.size() && !IsSpace(static_cast<unsigned char>(value[end])) &&
             value[end] != ';') {
        ++end;
      }
      return value.substr(pos, end - pos);
    }
  }

  // "Get an attribute": false when there is none (a ">" or the end of the
  // bytes comes first).
  bool GetAttribute(Attribute& attribute) {
    attribute.name_length = attribute.value_length = 0;
    auto append = [](std::array<char, kPrescanBytes>& to, std::size_t& length, unsigned char c) {
      if (length < to.size()) to[length++] = static_cast<char>(Lower(c));
    };
    while (pos_ < bytes_.size() && (IsSpace(At(pos_)) || At(pos_) == '/')) ++pos_;
    if (pos_ >= bytes_.size() || At(pos_) == '>') return false;
    // The name.
    while (true) {
      if (pos_ >= bytes_.size()) return false;
      const unsigned char c = At(pos_);
      if (c == '=' && attribute.name_length > 0) {
        ++pos_;
        break;
      }
      if (IsSpace(c)) {
        while (pos_ < bytes_.size() && IsSpace(At(pos_))) ++pos_;
        if (pos_ >= bytes_.size()) return false;
        if (At(pos_) != '=') return true;  // no value
        ++pos_;
        break;
      }
      if (c == '/' || c == '>') return true;
      append(attribute.name_bytes, attribute.name_length, c);
      ++pos_;
    }
    // The value.
    while (pos_ < bytes_.size() && IsSpace(At(pos_))) ++pos_;
    if (pos_ >= bytes_.size()) return false;
    const unsigned char quote = At(pos_);
    if (quote == '"' || quote == '\'') {
      for (++pos_; pos_ < bytes_.size(); ++pos_) {
        if (At(pos_) == quote) {
          ++pos_;
          return true;
        }
        append(attribute.value_bytes, attribute.value_length, At(pos_));
      }
      return false;
    }
    if (quote == '>') return true;
    for (; pos_ < bytes_.size(); ++pos_) {
      if (IsSpace(At(pos_)) || At(pos_) == '>') return true;
      append(attribute.value_bytes, attribute.value_length, At(pos_));
    }
    return false;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

bool IsAsciiCompatible(std::string_view name) {
  return !(name == "UTF-16LE" || name == "UTF-16BE" || name == "UTF-32" || name == "ISO-2022-JP" ||
           name == "replacement");
}

}  // namespace

PageEncoding SniffEncoding(std::string_view page) noexcept {
  PageEncoding encoding;
  auto starts = [&](std::string_view mark) { return page.substr(0, mark.size()) == mark; };
  auto by_mark = [&](std::string_view name, std::string_view decoder) {
    encoding.found = PageEncoding::Found::kByteOrderMark;
    encoding.name = name;
    encoding.decoder = decoder;
    encoding.ascii_compatible = name == "UTF-8";
    return encoding;
  };
  using namespace std::string_view_literals;
  // UTF-32 before UTF-16LE, whose mark begins the same; a browser decodes
  // both UTF-32 marks as UTF-16LE or not at all.
  if (starts("\xEF\xBB\xBF"sv)) return by_mark("UTF-8", "UTF-8");
  if (starts("\xFF\xFE\x00\x00"sv)) return by_mark("UTF-32", "UTF-16LE");
  if (starts("\x00\x00\xFE\xFF"sv)) return by_mark("UTF-32", "");
  if (starts("\xFE\xFF"sv)) return by_mark("UTF-16BE", "UTF-16BE");
  if (starts("\xFF\xFE"sv)) return by_mark("UTF-16LE", "UTF-16LE");
  // No mark, but ASCII written in UTF-16: every other byte zero.
  if (page.size() >= 4 && page[0] != 0 && page[1] == 0 && page[2] != 0 && page[3] == 0) {
    encoding.found = PageEncoding::Found::kZeroBytes;
    encoding.name = "UTF-16LE";
    encoding.ascii_compatible = false;
    return encoding;
  }
  if (page.size() >= 4 && page[0] == 0 && page[1] != 0 && page[2] == 0 && page[3] != 0) {
    encoding.found = PageEncoding::Found::kZeroBytes;
    encoding.name = "UTF-16BE";
    encoding.ascii_compatible = false;
    return encoding;
  }
  const std::string_view found =
      Prescan(page.substr(0, std::min(page.size(), kPrescanBytes))).Run();
  if (found.empty()) return encoding;
  encoding.found = PageEncoding::Found::kMeta;
  encoding.name = found;
  encoding.ascii_compatible = IsAsciiCompatible(found);
  // The prescan read the <meta> as ASCII, so the page is not UTF-16 after all.
  encoding.decoder = found == "UTF-16LE" || found == "UTF-16BE" ? std::string_view("UTF-8")
                     : found == "x-user-defined"                ? std::string_view("windows-1252")
                     : found == "UTF-32"                        ? std::string_view()
                                                                : found;
  return encoding;
}

std::string_view ReasonToLeaveAlone(std::string_view page) noexcept {
  const PageEncoding encoding = SniffEncoding(page);
  if (encoding.ascii_compatible) return {};
  if (encoding.name == "UTF-16LE" || encoding.name == "UTF-16BE") return "UTF-16 page";
  if (encoding.name == "UTF-32") return "UTF-32 page";
  if (encoding.name == "ISO-2022-JP") return "ISO-2022-JP page";
  return "ISO-2022 or HZ page";  // what a browser decodes as one U+FFFD
}

}  // namespace velmar
