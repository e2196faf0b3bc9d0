// The References extra: which references become their character, and where
// a reference must stay because the character would read as something else.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace velmar::testing {
namespace {

TEST(DecodeReferencesTest, TheFiveCharactersInText) {
  const CompressCase cases[] = {
      {"named", "a &lt; b &gt; c &amp; d &quot;e&quot; &apos;f&apos;", kReferences,
       "a < b > c & d \"e\" 'f'"},
      {"upper-case names", "&LT; &GT; &AMP; &QUOT;", kReferences, "< > & \""},
      {"numeric", "&#60;&#062;&#38; &#34;&#39;", kReferences, "<>& \"'"},
      {"hexadecimal", "&#x3C;&#X3e;&#x26; &#x22;&#x0027;", kReferences, "<>& \"'"},
      {"in SVG text", "<svg><text>a &lt; b</text></svg>", kReferences,
       "<svg><text>a < b</text></svg>"},
      {"off unless named", "a &lt; b", kAll, "a &lt; b"},
      {"other references stay", "&nbsp;&copy;&#65;&#x41;&Amp;&lt", kReferences,
       "&nbsp;&copy;&#65;&#x41;&Amp;&lt"},
      {"unended or too long", "&#60 &#x; &#0000000060;", kReferences, "&#60 &#x; &#0000000060;"},
      {"at the end of the text", "a&lt;", kReferences, "a<"},
      {"before a \"</\" that ends the text", "a &lt; &amp; b</", kReferences, "a < & b</"},
  };
  ExpectCompressCases(cases);
}

// The character would begin a tag or another reference there.
TEST(DecodeReferencesTest, ReferencesThatMustStay) {
  const CompressCase cases[] = {
      {"< before a letter", "&lt;b>x", kReferences, "&lt;b>x"},
      {"< before / ! ?", "&lt;/p> &lt;!-- &lt;?x", kReferences, "&lt;/p> &lt;!-- &lt;?x"},
      {"< before a blank or a digit", "&lt; 1 &lt;2", kReferences, "< 1 <2"},
      {"< before a tag", "&lt;<b>x</b>", kReferences, "<<b>x</b>"},
      {"& before a name", "&amp;lt; &amp;copy", kReferences, "&amp;lt; &amp;copy"},
      {"& before a digit or #", "&amp;1 &amp;#60;", kReferences, "&amp;1 &amp;#60;"},
      {"& before a blank or ;", "a &amp; b &amp;;", kReferences, "a & b &;"},
      {"& before another reference", "&amp;&lt;", kReferences, "&<"},
      {"after a reference unended", "&amp&gt;", kReferences, "&amp>"},
  };
  ExpectCompressCases(cases);
}

// Only where the tokenizer decodes references in text: not in tags,
// comments or the text of elements whose content is text.
TEST(DecodeReferencesTest, OnlyInText) {
  const CompressCase cases[] = {
      {"attribute values", "<a title=\"&lt;\" href=x&amp;y>", kReferences,
       "<a title=\"&lt;\" href=x&amp;y>"},
      {"title", "<title>&lt;/title&gt;</title>", kReferences, "<title>&lt;/title&gt;</title>"},
      {"textarea", "<textarea>&lt;</textarea>", kReferences, "<textarea>&lt;</textarea>"},
      {"script and style", "<script>&lt;</script><style>&lt;</style>", kReferences,
       "<script>&lt;</script><style>&lt;</style>"},
      {"comment", "<!-- &lt; -->", kReferences, "<!-- &lt; -->"},
      {"CDATA in SVG", "<svg><![CDATA[&lt;]]></svg>", kReferences, "<svg><![CDATA[&lt;]]></svg>"},
      {"after plaintext", "<plaintext>&lt;", kReferences, "<plaintext>&lt;"},
      {"with every option and extra", "<p>\n  a &lt; b <!-- c -->&amp; d\n</p>", kMax,
       "<p> a < b & d</p>"},
  };
  ExpectCompressCases(cases);
}

// A <meta charset> that 1,500 bytes of references keep out of the first
// 1,024 bytes stays out: the references before it stay.
TEST(DecodeReferencesTest, EncodingFoundInTheFirstBytesStays) {
  const auto repeat = [](std::string_view piece, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += piece;
    return text;
  };
  const std::string meta = "<meta charset=shift_jis>";
  const CompressCase cases[] = {
      {"meta brought in", repeat("&lt; ", 300) + meta + "&gt;", kReferences,
       repeat("&lt; ", 300) + meta + ">"},
      {"no meta, first bytes otherwise", "\xEF&lt;\xBB\xBF", kReferences, "\xEF<\xBB\xBF"},
      {"meta in already", meta + repeat("&lt; ", 300), kReferences, meta + repeat("< ", 300)},
      {"no meta", repeat("&lt; ", 300), kReferences, repeat("< ", 300)},
  };
  ExpectCompressCases(cases);
}

}  // namespace
}  // namespace velmar::testing
