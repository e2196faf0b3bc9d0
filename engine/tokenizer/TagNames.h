// The element names the tokenizer and the block edges tell apart, looked up
// once per tag.
//
// Conventions:
//  1. A name is looked up in lower case; any name not listed is kOther, as
//     is one longer than the longest listed.
//  2. What the rules ask of a name ("is it a block?", "does it leave
//     foreign content?") is a flag of its entry, so that a tag costs one
//     lookup however many rules look at it.
//  3. kTagNames lists the names in the order of TagName: the entry of `id`
//     is kTagNames[id].

#ifndef VELMAR_ENGINE_TOKENIZER_TAGNAMES_H_
#define VELMAR_ENGINE_TOKENIZER_TAGNAMES_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace velmar {

// clang-format off
enum class TagName : unsigned char {
  kOther,
  // The block elements (TagBoundaries.h).
  kAddress, kArticle, kAside, kBlockquote, kBody, kBr, kCaption, kCenter, kCol, kColgroup, kDd,
  kDetails, kDir, kDiv, kDl, kDt, kFieldset, kFigcaption, kFigure, kFooter, kForm, kFrame,
  kFrameset, kH1, kH2, kH3, kH4, kH5, kH6, kHead, kHeader, kHgroup, kHr, kHtml, kLegend, kLi,
  kListing, kMain, kMenu, kNav, kOl, kOptgroup, kOption, kP, kPlaintext, kPre, kSearch, kSection,
  kSummary, kTable, kTbody, kTd, kTfoot, kTh, kThead, kTr, kUl, kXmp,
  // Elements that bound a scope, select, and the roots of foreign content.
  kApplet, kMarquee, kObject, kSelect, kTemplate, kSvg, kMath,
  // Elements of the head, and those whose content is text.
  kTitle, kMeta, kLink, kStyle, kScript, kBase, kBasefont, kBgsound, kNoscript, kNoframes,
  kTextarea, kIframe, kNoembed,
  // Inline elements that leave foreign content, and the formatting pairs.
  kB, kBig, kCode, kEm, kEmbed, kI, kImg, kNobr, kRuby, kS, kSmall, kSpan, kStrong, kStrike, kSub,
  kSup, kTt, kU, kVar, kFont, kA,
  // HTML integration points in SVG and MathML.
  kForeignObject, kDesc, kMi, kMo, kMn, kMs, kMtext, kAnnotationXml,
  kCount
};
// clang-format on

enum TagFlag : std::uint16_t {
  kBlock = 1 << 0,           // a block element: no gap is drawn at its edges
  kTablePart = 1 << 1,       // caption, colgroup, col, tbody, thead, tfoot, tr, td, th
  kHoldsTableText = 1 << 2,  // text in it is a table's own (13.2.6.4.9)
  kBelongsInHead = 1 << 3,   // a start tag that does not begin the page's content
  kBoundOrSelect = 1 << 4,   // applet, marquee, object, select, template
  kStaysInTable = 1 << 5,    // a start tag a table takes in place
  kBreaksForeign = 1 << 6,   // a start tag that ends foreign content (13.2.6.5)
  kTextElement = 1 << 7,     // its content is text (RCDATA, RAWTEXT, script data, PLAINTEXT)
  kSelectBreaker = 1 << 8,   // in a select, parsers old and new read it apart
  kScopeBound = 1 << 9,      // bounds the scope an end tag looks for its element in
  kHeading = 1 << 10,        // h1 to h6
  kSvgIsland = 1 << 11,      // an HTML integration point in SVG
  kMathIsland = 1 << 12,     // one in MathML (annotation-xml only with its encoding)
  kFormatting = 1 << 13,     // a formatting element (13.2.4.3): reconstructed after misnesting
};

struct TagNameEntry {
  std::string_view name;
  TagName id;
  std::uint16_t flags;
};

namespace tag_names_detail {
constexpr std::uint16_t kPart = kTablePart | kStaysInTable;
constexpr std::uint16_t kHeadTag = kBelongsInHead;
}  // namespace tag_names_detail

inline constexpr std::array<TagNameEntry, static_cast<std::size_t>(TagName::kCount)> kTagNames =
    [] {
      using enum TagName;
      using namespace tag_names_detail;
      constexpr std::uint16_t kOut = kBreaksForeign;
      return std::array<TagNameEntry, static_cast<std::size_t>(kCount)>{{
          {"", kOther, 0},
          {"address", kAddress, kBlock},
          {"article", kArticle, kBlock},
          {"aside", kAside, kBlock},
          {"blockquote", kBlockquote, kBlock | kOut},
          {"body", kBody, kBlock | kOut},
          {"br", kBr, kBlock | kOut},
          {"caption", kCaption, kBlock | kPart | kScopeBound},
          {"center", kCenter, kBlock | kOut},
          {"col", kCol, kBlock | kPart},
          {"colgroup", kColgroup, kBlock | kPart | kHoldsTableText},
          {"dd", kDd, kBlock | kOut},
          {"details", kDetails, kBlock},
          {"dir", kDir, kBlock},
          {"div", kDiv, kBlock | kOut},
          {"dl", kDl, kBlock | kOut},
          {"dt", kDt, kBlock | kOut},
          {"fieldset", kFieldset, kBlock},
          {"figcaption", kFigcaption, kBlock},
          {"figure", kFigure, kBlock},
          {"footer", kFooter, kBlock},
          {"form", kForm, kBlock | kStaysInTable},
          {"frame", kFrame, kBlock | kHeadTag},
          {"frameset", kFrameset, kBlock | kHeadTag},
          {"h1", kH1, kBlock | kOut | kHeading},
          {"h2", kH2, kBlock | kOut | kHeading},
          {"h3", kH3, kBlock | kOut | kHeading},
          {"h4", kH4, kBlock | kOut | kHeading},
          {"h5", kH5, kBlock | kOut | kHeading},
          {"h6", kH6, kBlock | kOut | kHeading},
          {"head", kHead, kBlock | kOut | kHeadTag},
          {"header", kHeader, kBlock},
          {"hgroup", kHgroup, kBlock},
          {"hr", kHr, kBlock | kOut},
          {"html", kHtml, kBlock | kHeadTag},
          {"legend", kLegend, kBlock},
          {"li", kLi, kBlock | kOut},
          {"listing", kListing, kBlock | kOut},
          {"main", kMain, kBlock},
          {"menu", kMenu, kBlock | kOut},
          {"nav", kNav, kBlock},
          {"ol", kOl, kBlock | kOut},
          {"optgroup", kOptgroup, kBlock},
          {"option", kOption, kBlock},
          {"p", kP, kBlock | kOut},
          {"plaintext", kPlaintext, kBlock | kTextElement | kSelectBreaker},
          {"pre", kPre, kBlock | kOut},
          {"search", kSearch, kBlock},
          {"section", kSection, kBlock},
          {"summary", kSummary, kBlock},
          {"table", kTable, kBlock | kOut | kHoldsTableText | kStaysInTable | kScopeBound},
          {"tbody", kTbody, kBlock | kPart | kHoldsTableText},
          {"td", kTd, kBlock | kPart | kScopeBound},
          {"tfoot", kTfoot, kBlock | kPart | kHoldsTableText},
          {"th", kTh, kBlock | kPart | kScopeBound},
          {"thead", kThead, kBlock | kPart | kHoldsTableText},
          {"tr", kTr, kBlock | kPart | kHoldsTableText},
          {"ul", kUl, kBlock | kOut},
          {"xmp", kXmp, kBlock | kTextElement | kSelectBreaker},
          {"applet", kApplet, kBoundOrSelect | kScopeBound},
          {"marquee", kMarquee, kBoundOrSelect | kScopeBound},
          {"object", kObject, kBoundOrSelect | kScopeBound},
          {"select", kSelect, kBoundOrSelect},
          {"template", kTemplate, kBoundOrSelect | kHeadTag | kStaysInTable | kScopeBound},
          {"svg", kSvg, kSelectBreaker},
          {"math", kMath, kSelectBreaker},
          {"title", kTitle, kHeadTag | kTextElement | kSelectBreaker | kSvgIsland},
          {"meta", kMeta, kHeadTag | kOut},
          {"link", kLink, kHeadTag},
          {"style", kStyle, kHeadTag | kStaysInTable | kTextElement | kSelectBreaker},
          {"script", kScript, kHeadTag | kStaysInTable | kTextElement},
          {"base", kBase, kHeadTag},
          {"basefont", kBasefont, kHeadTag},
          {"bgsound", kBgsound, kHeadTag},
          {"noscript", kNoscript, kHeadTag | kTextElement | kSelectBreaker},
          {"noframes", kNoframes, kHeadTag | kTextElement | kSelectBreaker},
          {"textarea", kTextarea, kTextElement},
          {"iframe", kIframe, kTextElement | kSelectBreaker},
          {"noembed", kNoembed, kTextElement | kSelectBreaker},
          {"b", kB, kOut | kFormatting},
          {"big", kBig, kOut | kFormatting},
          {"code", kCode, kOut | kFormatting},
          {"em", kEm, kOut | kFormatting},
          {"embed", kEmbed, kOut},
          {"i", kI, kOut | kFormatting},
          {"img", kImg, kOut},
          {"nobr", kNobr, kOut | kFormatting},
          {"ruby", kRuby, kOut},
          {"s", kS, kOut | kFormatting},
          {"small", kSmall, kOut | kFormatting},
          {"span", kSpan, kOut},
          {"strong", kStrong, kOut | kFormatting},
          {"strike", kStrike, kOut | kFormatting},
          {"sub", kSub, kOut},
          {"sup", kSup, kOut},
          {"tt", kTt, kOut | kFormatting},
          {"u", kU, kOut | kFormatting},
          {"var", kVar, kOut},
          {"font", kFont, kFormatting},
          {"a", kA, kFormatting},
          {"foreignobject", kForeignObject, kSvgIsland},
          {"desc", kDesc, kSvgIsland},
          {"mi", kMi, kMathIsland},
          {"mo", kMo, kMathIsland},
          {"mn", kMn, kMathIsland},
          {"ms", kMs, kMathIsland},
          {"mtext", kMtext, kMathIsland},
          {"annotation-xml", kAnnotationXml, 0},
      }};
    }();

// `name`'s id, in any letter case. `readable`: how many bytes may be read
// from the start of `name` (16 or more lets it read whole words).
TagName LookUpTagName(std::string_view name, std::size_t readable = 0);

inline std::uint16_t FlagsOf(TagName id) { return kTagNames[static_cast<std::size_t>(id)].flags; }
inline bool Has(TagName id, std::uint16_t flags) { return (FlagsOf(id) & flags) != 0; }
inline std::string_view NameOf(TagName id) { return kTagNames[static_cast<std::size_t>(id)].name; }

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_TAGNAMES_H_
