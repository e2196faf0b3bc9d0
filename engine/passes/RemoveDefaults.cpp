// The Defaults extra: attributes that say what a browser assumes without
// them.
//
// Invariants:
//  1. Only in the HTML start tags the tokenizer lists (Outline::
//     attribute_tags), and only these, each the one attribute of its name in
//     the tag, its value free of character references:
//       <script type=X>  X a JavaScript MIME type (13.2 of the standard's
//                        list, letter case and whitespace around ignored),
//                        and no language attribute, which decides the
//                        script's type once type has gone
//       <style type=text/css>, <link type=text/css>
//       <form method=get>
//     A script of that type runs as one without a type; a style sheet is
//     text/css unless said otherwise; a form's method is "get" unless said
//     otherwise.
//  2. The attribute goes with the separators before it; one stays where the
//     bytes either side would otherwise run into one name or value
//     (`<link rel=a type=text/css/>`: the "/" would join "a").
//  3. The frame of TagRewrites.h: one forward copy, the first bytes read as
//     before.

#include <string_view>

#include "Attributes.h"
#include "ByteClasses.h"
#include "DefaultAttributes.h"
#include "Outline.h"
#include "Passes.h"
#include "TagRewrites.h"
#include "TagTidying.h"

namespace velmar {
namespace {

bool PlanDefaults(std::string_view text, std::size_t at, std::size_t end, TagEdit& edit) {
  AttributeReader reader(text, at, end);
  const std::string_view element = text.substr(at + 1, reader.position() - at - 1);
  const std::string_view name = DefaultAttributeName(element);
  if (name.empty()) return false;
  Attribute found;
  std::size_t before_found = 0;  // where what comes before it ends
  bool after_quote = false;      // and whether that is a quoted value,
  bool after_unquoted = false;   // or an unquoted one
  int count = 0;
  bool language = false;
  std::size_t previous_end = reader.position();
  bool previous_quoted = false;
  bool previous_unquoted = false;
  for (Attribute attribute; reader.Next(attribute);) {
    if (SameName(attribute.name, name) && count++ == 0) {
      found = attribute;
      before_found = previous_end;
      after_quote = previous_quoted;
      after_unquoted = previous_unquoted;
    }
    language = language || SameName(attribute.name, "language");
    previous_end = attribute.end;
    previous_quoted = attribute.quoted;
    previous_unquoted = !attribute.quoted && !attribute.value.empty();
  }
  // A name after it that begins with "=" would become the value of a name
  // before it ("<form a method=get =x>").
  if (count != 1 || NextNameBeginsWithEquals(text, found.end, end) ||
      found.value.find('&') != std::string_view::npos || !IsDefaultValue(element, found.value) ||
      (language && SameName(element, "script"))) {
    return false;
  }
  // After a quoted value the next attribute may follow at once; elsewhere
  // one separator stays where a name would follow, or a "/" after an
  // unquoted value, which would run on through it.
  const char next = text[found.end];
  const bool separated = IsHtmlWhitespace(next) || next == '>' || (next == '/' && !after_unquoted);
  edit.begin = before_found + (separated || after_quote ? 0 : 1);
  edit.end = found.end;
  edit.size = 0;
  return true;
}

}  // namespace

void RemoveDefaults(WorkingState& state, Outline& outline) {
  RewriteAttributeTags(state, outline, PlanDefaults);
}

}  // namespace velmar
