// Inputs that Gumbo 0.10.1 reads otherwise than the HTML standard, for the
// fuzz targets that judge the compressor by Gumbo: a page with any of them
// is not one Gumbo can judge, and is passed over.
//
// Gumbo takes an end tag of a name it does not know for the end tag of any
// element it does not know (</x> closes <m>), where a browser compares the
// names; it ends a tag name at a vertical tab; it stays in SVG at </p>; it
// reads <noscript> with scripting off, where a browser has it on; and it
// runs the adoption agency's outer loop once too few times.

#ifndef VELMAR_FUZZ_GUMBOQUIRKS_H_
#define VELMAR_FUZZ_GUMBOQUIRKS_H_

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::fuzz {

// `page` in lower case.
inline std::string Lowered(std::string_view page) {
  std::string lowered(page);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// Whether `page` holds a tag name with a vertical tab, which Gumbo 0.10.1
// ends the name at (a browser does not: <textarea\v> is no textarea).
inline bool HasVerticalTabInName(std::string_view page) {
  for (std::size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at + 1)) {
    std::size_t end = at + 1;
    if (end < page.size() && page[end] == '/') ++end;
    while (end < page.size() && page[end] != '>' && page[end] != '/' && page[end] != ' ' &&
           page[end] != '\t' && page[end] != '\n' && page[end] != '\r' && page[end] != '\f') {
      if (page[end] == '\v') return true;
      ++end;
    }
  }
  return false;
}

// Whether `page` may hold a </p> or </br> in SVG or MathML: the HTML
// standard leaves foreign content there since 2020, Gumbo 0.10.1 does not.
inline bool HasParagraphEndInForeign(std::string_view page) {
  const std::string lowered = Lowered(page);
  const bool foreign =
      lowered.find("<svg") != std::string::npos || lowered.find("<math") != std::string::npos;
  return foreign &&
         (lowered.find("</p") != std::string::npos || lowered.find("</br") != std::string::npos);
}

// Whether `page` holds a <noscript>: Gumbo reads it with scripting off, as
// markup, and a browser (scripting on) as text to the first "</noscript",
// even one inside what Gumbo reads as a quoted value.
inline bool HasNoscript(std::string_view page) {
  const std::string lowered = Lowered(page);
  return lowered.find("<noscript") != std::string::npos;
}

// Whether `page` may make the parser run the adoption agency with a
// furthest block: an end tag of a formatting element with a special element
// opened inside it and still open, as the tags alone tell it. Gumbo 0.10.1
// runs that algorithm's outer loop once, where the standard runs it again
// for the copy it has just made, and then reads the words after it in other
// formatting elements than a browser does.
inline bool HasMisnestedFormatting(std::string_view page) {
  static constexpr std::string_view kFormatting[] = {"a",      "b",      "big",  "code", "em",
                                                     "font",   "i",      "nobr", "s",    "small",
                                                     "strike", "strong", "tt",   "u"};
  static constexpr std::string_view kVoid[] = {"area",  "base",   "br",    "col",  "embed",
                                               "hr",    "img",    "input", "link", "meta",
                                               "param", "source", "track", "wbr"};
  static constexpr std::string_view kSpecial[] = {
      "address",  "applet",  "article",  "aside",      "blockquote", "body",     "button",
      "caption",  "center",  "colgroup", "dd",         "details",    "dir",      "div",
      "dl",       "dt",      "fieldset", "figcaption", "figure",     "footer",   "form",
      "frameset", "h1",      "h2",       "h3",         "h4",         "h5",       "h6",
      "head",     "header",  "hgroup",   "html",       "iframe",     "li",       "listing",
      "main",     "marquee", "menu",     "nav",        "noembed",    "noframes", "noscript",
      "object",   "ol",      "p",        "plaintext",  "pre",        "script",   "section",
      "select",   "style",   "summary",  "table",      "tbody",      "td",       "template",
      "textarea", "tfoot",   "th",       "thead",      "title",      "tr",       "ul",
      "xmp",      "svg",     "math"};
  auto one_of = [](std::string_view name, auto& names) {
    for (std::string_view other : names) {
      if (name == other) return true;
    }
    return false;
  };
  // The elements open, and the formatting elements closed by another's end
  // tag, which the parser opens again before the next tag or text.
  std::vector<std::string> open;
  std::vector<std::string> active;
  auto close_to = [&](std::size_t k) {
    for (std::size_t j = k + 1; j < open.size(); ++j) {
      if (one_of(open[j], kFormatting)) active.push_back(open[j]);
    }
    open.resize(k);
  };
  std::size_t text = 0;  // where text since the last tag begins
  // A "<" inside a tag (<m<strong>) starts no tag: the scan goes on after
  // the tag's ">".
  for (std::size_t at = page.find('<'); at != std::string_view::npos;
       at = page.find('<', std::max(at + 1, text))) {
    const bool end_tag = at + 1 < page.size() && page[at + 1] == '/';
    std::size_t begin = at + (end_tag ? 2 : 1);
    if (begin >= page.size() || !std::isalpha(static_cast<unsigned char>(page[begin]))) continue;
    if (!end_tag || at > text) {
      open.insert(open.end(), active.begin(), active.end());
      active.clear();
    }
    std::string name;
    for (std::size_t k = begin;
         k < page.size() && std::string_view("\t\n\f\r />").find(page[k]) == std::string_view::npos;
         ++k) {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(page[k])));
    }
    const std::size_t tag_end = page.find('>', begin);
    text = tag_end == std::string_view::npos ? page.size() : tag_end + 1;
    if (!end_tag) {
      if (!one_of(name, kVoid)) open.push_back(name);
      continue;
    }
    for (std::size_t k = open.size(); k-- > 0;) {
      if (open[k] != name) continue;
      if (one_of(name, kFormatting)) {
        for (std::size_t j = k + 1; j < open.size(); ++j) {
          if (one_of(open[j], kSpecial)) return true;
        }
      }
      close_to(k);
      break;
    }
    if (one_of(name, kFormatting)) std::erase(active, name);
  }
  return false;
}

// Whether `page` holds an end tag whose name Gumbo does not know.
inline bool HasUnknownEndTag(std::string_view page) {
  for (std::size_t at = page.find("</"); at != std::string_view::npos;
       at = page.find("</", at + 2)) {
    std::size_t end = at + 2;
    while (end < page.size() && page[end] != '>' && page[end] != '/' && page[end] != ' ' &&
           page[end] != '\t' && page[end] != '\n' && page[end] != '\r' && page[end] != '\f') {
      ++end;
    }
    if (end == at + 2 || end >= page.size()) continue;
    std::string name(page.substr(at + 2, end - at - 2));
    // A NUL in the name is read as U+FFFD: no name Gumbo knows.
    if (name.find('\0') != std::string::npos) return true;
    if (gumbo_tag_enum(name.c_str()) == GUMBO_TAG_UNKNOWN) return true;
  }
  return false;
}

// Whether Gumbo may read `page` otherwise than a browser.
inline bool GumboMayMisread(std::string_view page) {
  return HasUnknownEndTag(page) || HasVerticalTabInName(page) || HasParagraphEndInForeign(page) ||
         HasNoscript(page) || HasMisnestedFormatting(page);
}

}  // namespace velmar::fuzz

#endif  // VELMAR_FUZZ_GUMBOQUIRKS_H_
