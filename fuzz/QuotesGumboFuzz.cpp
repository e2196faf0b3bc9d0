// Fuzz target: the attribute quote pass judged by a browser's parser. The
// input goes through StripAttributeQuotes alone; Gumbo parses it before and
// after, and the two trees must be the same, strictly: the same elements,
// attributes with the same values, text, comments and doctype.
//
// The first byte is skipped, as the other targets take options from it, so
// that all targets share one corpus. Pages that Gumbo 0.10.1 reads
// otherwise than a browser (GumboQuirks.h) are passed over.

#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "GumboQuirks.h"
#include "HTMLCompressor.h"
#include "Passes.h"

namespace {

std::string Name(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name;
  for (std::size_t k = 0; k < piece.length; ++k) {
    const char c = piece.data[k];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '/' || c == '>') break;
    name += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return name;
}

// The tree as one string, node by node in document order.
std::string Serialize(std::string_view page) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, page.data(), page.size());
  std::string out;
  const GumboDocument& document = output->document->v.document;
  out += "doctype " + std::to_string(document.has_doctype) + document.name + '|' +
         document.public_identifier + '|' + document.system_identifier + '|' +
         std::to_string(document.doc_type_quirks_mode) + '\n';
  std::vector<std::pair<const GumboNode*, bool>> stack = {{output->document, false}};
  while (!stack.empty()) {
    const auto [node, closing] = stack.back();
    stack.pop_back();
    if (closing) {
      out += "end\n";
      continue;
    }
    const GumboVector* children = nullptr;
    switch (node->type) {
      case GUMBO_NODE_DOCUMENT:
        children = &node->v.document.children;
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = node->v.element;
        out += "element " + std::to_string(element.tag_namespace) + Name(element);
        for (unsigned k = 0; k < element.attributes.length; ++k) {
          const auto* a = static_cast<const GumboAttribute*>(element.attributes.data[k]);
          out += std::string(" ") + a->name + "=[" + a->value + "]";
        }
        out += '\n';
        stack.push_back({node, true});
        children = &element.children;
        break;
      }
      case GUMBO_NODE_COMMENT:
        out += std::string("comment [") + node->v.text.text + "]\n";
        break;
      default:
        out += std::string("text [") + node->v.text.text + "]\n";
        break;
    }
    for (unsigned k = children ? children->length : 0; k-- > 0;) {
      stack.push_back({static_cast<const GumboNode*>(children->data[k]), false});
    }
  }
  gumbo_destroy_output(&options, output);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Gumbo is slow: keep inputs small enough for many runs a second.
  const std::string page(reinterpret_cast<const char*>(data + 1),
                         size - 1 < 4096 ? size - 1 : 4096);
  if (velmar::fuzz::GumboMayMisread(page)) return 0;
  std::string stripped = page;
  velmar::THTMLCompressor component;
  velmar::WorkingState state{
      {stripped.data(), stripped.size()}, static_cast<std::int64_t>(stripped.size()), component};
  velmar::StripAttributeQuotes(state);
  stripped.resize(static_cast<std::size_t>(state.length));
  const std::string before = Serialize(page);
  const std::string after = Serialize(stripped);
  if (before != after) {
    std::fprintf(stderr, "trees differ\n--- before\n%s--- after\n%s", before.c_str(),
                 after.c_str());
    std::abort();
  }
  return 0;
}
