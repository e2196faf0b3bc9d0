// The MetaCharset extra: <meta http-equiv="Content-Type" content="text/html;
// charset=X"> becomes <meta charset=X>.
//
// Invariants:
//  1. Only HTML <meta> start tags the tokenizer lists (Outline::
//     attribute_tags) that MetaCharset.h allows: exactly those two
//     attributes, values free of references, X a plain label; and only
//     tags of ASCII bytes: a browser that finds no encoding it knows
//     declared guesses one from the bytes above 127.
//  2. Everything from the tag's name to its ">" becomes " charset=X": a
//     "/" before the ">" goes too (a meta is void either way).
//  3. The frame of TagRewrites.h: one forward copy, and the first 1,024
//     bytes read as the same encoding, which a rewritten meta in them names
//     alike; where it would come to lie wholly in them, or another would,
//     it stays.

#include <cstring>
#include <string_view>

#include "Attributes.h"
#include "DefaultAttributes.h"
#include "MetaCharset.h"
#include "Outline.h"
#include "Passes.h"
#include "TagRewrites.h"

namespace velmar {
namespace {

bool PlanMetaCharset(std::string_view text, std::size_t at, std::size_t end, TagEdit& edit) {
  // A byte above 127 that went could change the encoding a browser
  // guesses for a page that declares none it knows.
  for (std::size_t k = at; k < end; ++k) {
    if (static_cast<unsigned char>(text[k]) >= 0x80) return false;
  }
  AttributeReader reader(text, at, end);
  const std::size_t name_end = reader.position();
  if (!SameName(text.substr(at + 1, name_end - at - 1), "meta")) return false;
  std::string_view content;
  int http_equiv = 0;
  int contents = 0;
  for (Attribute attribute; reader.Next(attribute);) {
    if (attribute.value.find('&') != std::string_view::npos) return false;
    if (SameName(attribute.name, "http-equiv") && SameName(attribute.value, "content-type")) {
      ++http_equiv;
    } else if (SameName(attribute.name, "content")) {
      content = attribute.value;
      ++contents;
    } else {
      return false;
    }
  }
  const std::string_view label = ContentCharset(content);
  if (http_equiv != 1 || contents != 1 || !IsPlainLabel(label)) return false;
  constexpr std::string_view kCharset = " charset=";
  edit.begin = name_end;
  edit.end = end - 1;  // the ">"
  std::memcpy(edit.bytes.data(), kCharset.data(), kCharset.size());
  std::memcpy(edit.bytes.data() + kCharset.size(), label.data(), label.size());
  edit.size = kCharset.size() + label.size();
  return edit.size <= edit.end - edit.begin;
}

}  // namespace

void ShortenMetaCharset(WorkingState& state, Outline& outline) {
  RewriteAttributeTags(state, outline, PlanMetaCharset);
}

}  // namespace velmar
