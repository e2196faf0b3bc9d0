// The Defaults extra: which attributes go because a browser assumes them,
// and which stay because it would read the element otherwise.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace velmar::testing {
namespace {

// Each case compresses its page with only the named options and compares the result with the last
// field. Where an attribute goes, one separator stays if the bytes either side would otherwise
// merge: after a quoted value and before a name, one blank is left ("<script async>"), and before
// a "/" that follows an unquoted value a blank is kept, since "a/" would read as one value.
TEST(RemoveDefaultsTest, DefaultsGo) {
  const CompressCase cases[] = {
      {"script", "<script type=text/javascript>x()</script>", kDefaults, "<script>x()</script>"},
      {"script, quoted, any case, blanks around",
       "<script type=' Application/JavaScript\n' src=a.js></script>", kDefaults,
       "<script src=a.js></script>"},
      {"script, empty type", "<script type=\"\" async></script>", kDefaults,
       "<script async></script>"},
      {"style", "<style type=\"text/css\">p{}</style>", kDefaults, "<style>p{}</style>"},
      {"link, attribute between others", "<link rel=stylesheet type=TEXT/CSS href=a.css>",
       kDefaults, "<link rel=stylesheet href=a.css>"},
      {"link, self-closing", "<link href=a.css type=\"text/css\" />", kDefaults,
       "<link href=a.css />"},
      {"form", "<form method=GET action=/s>", kDefaults, "<form action=/s>"},
      {"after a quoted value, nothing between", "<link rel=\"a\"type=\"text/css\"href=x>",
       kDefaults, "<link rel=\"a\"href=x>"},
      {"a name right after: one blank stays", "<script type=\"text/javascript\"async></script>",
       kDefaults, "<script async></script>"},
      {"separated by /", "<form/method=\"get\"/action=x>", kDefaults, "<form/action=x>"},
      {"a / after an unquoted value would join it", "<form action=a method=\"get\"/>", kDefaults,
       "<form action=a />"},
      {"an empty type before a name that begins with =, which stays",
       "<script src=a.js type/=x></script>", kDefaults, "<script src=a.js type/=x></script>"},
      {"an empty value before the tag's end", "<script x type= ></script>", kDefaults,
       "<script x></script>"},
      {"an unquoted value runs to a blank", "<form/method=get/action=x>", kDefaults,
       "<form/method=get/action=x>"},
      {"with every option and extra",
       "<script type=\"text/javascript\">\n a();\n</script>\n<form method=\"get\">", kMax,
       "<script>\n a();\n</script><form>"},
      {"off unless named", "<script type=text/javascript></script>", kAll,
       "<script type=text/javascript></script>"},
  };
  ExpectCompressCases(cases);
}

// A browser would read these otherwise without the attribute, or the tag
// is no HTML start tag of these elements.
TEST(RemoveDefaultsTest, AttributesThatStay) {
  // Every case here passes only a name and a page, always under kDefaults alone, so the table
  // holds no separate expected text.
  const auto stays = [](const char* name, const char* page) {
    return Unchanged(name, page, kDefaults);
  };
  const CompressCase cases[] = {
      stays("module", "<script type=module></script>"),
      stays("a data block", "<script type=text/template></script>"),
      stays("a parameter", "<script type=\"text/javascript; charset=utf-8\"></script>"),
      stays("whitespace alone: no script", "<script type=\" \"></script>"),
      stays("language decides once type has gone",
            "<script type=text/javascript language=vbscript></script>"),
      stays("a second type", "<script type=text/javascript type=module></script>"),
      stays("a character reference", "<script type=text&#47;javascript></script>"),
      stays("another style sheet type", "<style type=text/less></style>"),
      stays("post", "<form method=post>"),
      stays("before a name that begins with =", "<form a method=get =x>"),
      stays("input's type", "<input type=text>"),
      stays("SVG's script and style",
            "<svg><script type=text/javascript></script><style type=text/css></style></svg>"),
      stays("in a script's text", "<script>w('<script type=text/javascript>')</script>"),
      stays("in a comment", "<!-- <form method=get> -->"),
      stays("in an attribute value", "<a title=\"<form method=get>\">"),
      stays("an end tag", "</form method=get>"),
  };
  ExpectCompressCases(cases);
}

// Builds the piece count times in a row; a count of zero or less gives an empty string. For
// example, Repeated("<form>", 2) gives "<form><form>".
std::string Repeated(std::string_view piece, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += piece;
  return text;
}

// The first 1,024 bytes keep what they say of the encoding: a <meta> past
// them stays past them.
TEST(RemoveDefaultsTest, EncodingFoundInTheFirstBytesStays) {
  const std::string meta = "<meta charset=shift_jis>";
  // "<form method=get>" is 17 bytes, so 100 copies put the meta at byte 1,700, outside the first
  // 1,024. Dropping each method=get would leave 6-byte "<form>" tags, 600 bytes in all, and the
  // meta would move inside the window. So the first page stays whole. In the second, the meta
  // already leads the page, so every form may shrink.
  const CompressCase cases[] = {
      {"meta kept out", Repeated("<form method=get>", 100) + meta, kDefaults,
       Repeated("<form method=get>", 100) + meta},
      {"meta in already", meta + Repeated("<form method=get>", 100), kDefaults,
       meta + Repeated("<form>", 100)},
  };
  ExpectCompressCases(cases);
}

}  // namespace
}  // namespace velmar::testing
