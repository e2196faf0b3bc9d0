// Which attributes say only what a browser assumes without them, and so
// may go with the Defaults extra; the compressor and --verify ask the same
// question. Values are as the tree builder holds them (a caller with the
// bytes of a tag leaves alone a value that holds a character reference).
//
//   element  attribute  default when                      why
//   script   type       a JavaScript MIME type, or empty  "prepare the script element":
//                       (whitespace around and letter     such a script is classic
//                       case ignored); only without a     JavaScript, as one without
//                       language attribute                type and language is
//   style    type       text/css (letter case ignored)    the only style sheet language
//   link     type       text/css (letter case ignored)    a hint, the style sheet's own
//   form     method     get (letter case ignored)         the missing value default
//
// In HTML elements only: in SVG, <script> and <style> have types of their
// own, and the tokenizer lists the HTML tags alone.

#ifndef VELMAR_ENGINE_TOKENIZER_DEFAULTATTRIBUTES_H_
#define VELMAR_ENGINE_TOKENIZER_DEFAULTATTRIBUTES_H_

#include <array>
#include <string_view>

#include "ByteClasses.h"

namespace velmar {

// A JavaScript MIME type essence match: one of the standard's list, in any
// letter case, nothing around it.
inline bool IsJavaScriptEssence(std::string_view type) {
  static constexpr std::array<std::string_view, 16> kTypes = {"application/ecmascript",
                                                              "application/javascript",
                                                              "application/x-ecmascript",
                                                              "application/x-javascript",
                                                              "text/ecmascript",
                                                              "text/javascript",
                                                              "text/javascript1.0",
                                                              "text/javascript1.1",
                                                              "text/javascript1.2",
                                                              "text/javascript1.3",
                                                              "text/javascript1.4",
                                                              "text/javascript1.5",
                                                              "text/jscript",
                                                              "text/livescript",
                                                              "text/x-ecmascript",
                                                              "text/x-javascript"};
  for (const std::string_view known : kTypes) {
    if (SameName(type, known)) return true;
  }
  return false;
}

// A script's type attribute with the whitespace around it dropped, as
// "prepare the script element" reads it.
inline std::string_view TrimmedType(std::string_view type) {
  while (!type.empty() && IsHtmlWhitespace(type.front())) type.remove_prefix(1);
  while (!type.empty() && IsHtmlWhitespace(type.back())) type.remove_suffix(1);
  return type;
}

// The attribute of `element` that has a default ("type", "method"), or
// empty.
inline std::string_view DefaultAttributeName(std::string_view element) {
  if (SameName(element, "script") || SameName(element, "style") || SameName(element, "link")) {
    return "type";
  }
  return SameName(element, "form") ? "method" : std::string_view();
}

// Whether `value` of that attribute is its default; for a script, only
// where the script has no language attribute.
inline bool IsDefaultValue(std::string_view element, std::string_view value) {
  // An empty type is JavaScript; one of whitespace alone is no type.
  if (SameName(element, "script")) return value.empty() || IsJavaScriptEssence(TrimmedType(value));
  if (SameName(element, "form")) return SameName(value, "get");
  return SameName(value, "text/css");
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_DEFAULTATTRIBUTES_H_
