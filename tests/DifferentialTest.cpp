// The fast engine against the slow reference: every string of a few tokens
// under every option set, then thousands of seeded random documents. Any
// difference is reported with the seed, the options, the input shrunk to a
// small failing case, and the first differing offset.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace velmar::testing {
namespace {

// Pieces that the passes react to, plus ordinary bytes.
const std::vector<std::string>& Tokens() {
  // Built once on first use and shared by the tests below. Many entries are fragments such as
  // "<em", "</script\r" or " class=x>". Joining them at random makes tags, attributes and regions
  // that open in one token and close in a later one.
  static const std::vector<std::string> tokens = {"<pre>",
                                                  "</pre>",
                                                  "<textarea>",
                                                  "</textarea>",
                                                  "<script>",
                                                  "</script>",
                                                  "<script ",
                                                  "<strong>",
                                                  "</strong>",
                                                  "<em>",
                                                  "</em>",
                                                  "<strike>",
                                                  "</strike>",
                                                  "<p align=center>",
                                                  "<p align=\"center\">",
                                                  "</p>",
                                                  "<!--webbot ",
                                                  "<!--",
                                                  "-->",
                                                  "<a href=\"x\">",
                                                  "value=\"",
                                                  "=\"",
                                                  "=",
                                                  "\"",
                                                  "'",
                                                  "`",
                                                  " ",
                                                  "  ",
                                                  "    ",
                                                  "\r",
                                                  "\n",
                                                  "\r\n",
                                                  "\t",
                                                  "\f",
                                                  "<",
                                                  ">",
                                                  "/",
                                                  "a",
                                                  "b c",
                                                  std::string(1, '\0'),
                                                  "\xff",
                                                  "<style>",
                                                  "</style>",
                                                  "<![CDATA[",
                                                  "]]>",
                                                  "<?",
                                                  "<!",
                                                  "</",
                                                  "<title>",
                                                  "</title",
                                                  "<img src=\"a.gif\" ",
                                                  "alt=\"x y\"",
                                                  "<b class=x>",
                                                  "--",
                                                  "-",
                                                  "!",
                                                  "<em",
                                                  "<strong",
                                                  "<strike",
                                                  "<embed>",
                                                  " class=x>",
                                                  "<STRONG\r\n",
                                                  "<b>",
                                                  "</b>",
                                                  "<br>",
                                                  "<DIV>",
                                                  "</div>",
                                                  "<bdi>",
                                                  "<!DOCTYPE html>",
                                                  "<a title=\"x  y\">",
                                                  "<a title='p\nq'>",
                                                  " t=\"a\r\nb\"",
                                                  "=\"a >\"",
                                                  "\r\n<",
                                                  ">\r\n",
                                                  " >",
                                                  "<a <pre ",
                                                  "x=\"</pre>\"",
                                                  " y=\"p  q\"",
                                                  "='a\n>'",
                                                  "<!--<script>",
                                                  "</script\r",
                                                  "<iframe>",
                                                  "</IFRAME\t",
                                                  "-->",
                                                  "<script type=text/javascript>",
                                                  " type=\"text/css\"",
                                                  " type='Text/JavaScript '",
                                                  " language=js",
                                                  "<style",
                                                  "<link",
                                                  "<form",
                                                  " method=GET",
                                                  "<meta",
                                                  " http-equiv=Content-Type",
                                                  " content=\"text/html; charset=utf-8\"",
                                                  " content='charset=x'",
                                                  "<svg>",
                                                  "&",
                                                  "<li>",
                                                  "</li>",
                                                  "</ul>",
                                                  "<p>",
                                                  "<div>",
                                                  "<td>",
                                                  "</td>",
                                                  "</tr>",
                                                  "<table>",
                                                  "<option>",
                                                  "</option>",
                                                  "</body>",
                                                  "</html>",
                                                  "<br />",
                                                  " = ",
                                                  "=\"\"",
                                                  "<circle r=1 />"};
  return tokens;
}

// Half the time the seven, a quarter the seven and every extra, else any.
unsigned RandomMask(std::mt19937& random) {
  // Each call to random() advances the generator, so the mask depends on every draw made before it
  // under the same seed. A result of 0 or 1 gives kAll, 2 gives kMax, and 3 draws again for any
  // mask from 0 through kMax.
  switch (random() % 4) {
    case 0:
    case 1:
      return kAll;
    case 2:
      return kMax;
    default:
      return random() % (kMax + 1);
  }
}

// Applies random letter case to the ASCII letters.
std::string RandomCase(std::string text, std::mt19937& random) {
  for (char& c : text) {
    // One lower-case ASCII letter in four becomes upper case by subtracting 32 ('a' is 97, 'A' is
    // 65). Other bytes are kept and use no draw, so the number of draws depends on the token.
    if (c >= 'a' && c <= 'z' && random() % 4 == 0) c = static_cast<char>(c - 32);
  }
  return text;
}

// Returns an empty string when the engine and the reference agree. Otherwise it reports the first
// offset where they differ, which is the shorter length when one output is a prefix of the other:
// "abc" against "abd" gives 2, and "ab" against "abc" also gives 2.
std::string Mismatch(std::string_view input, unsigned mask) {
  const std::string fast = EngineCompress(input, mask);
  const std::string slow = ReferenceCompress(input, mask);
  if (fast == slow) return "";
  std::size_t at = 0;
  while (at < fast.size() && at < slow.size() && fast[at] == slow[at]) ++at;
  return "first difference at offset " + std::to_string(at) + "\n  engine:    " + Escaped(fast) +
         "\n  reference: " + Escaped(slow);
}

// Removes bytes from a failing input for as long as it keeps failing.
std::string Shrink(std::string input, unsigned mask) {
  // Chunk sizes halve from half the length down to 1, so a 10-byte input tries chunks of 5, 2 and
  // 1. The mask stays fixed throughout. Inputs shorter than two bytes skip the loop and come back
  // as they are.
  for (std::size_t chunk = input.size() / 2; chunk >= 1; chunk /= 2) {
    for (std::size_t at = 0; at + chunk <= input.size();) {
      std::string smaller = input;
      smaller.erase(at, chunk);
      // A kept deletion leaves at where it is, because later bytes have moved into that place and
      // are tried next. Only a deletion that makes the outputs agree moves at on by a chunk.
      if (!Mismatch(smaller, mask).empty()) {
        input = smaller;
      } else {
        at += chunk;
      }
    }
  }
  return input;
}

// ADD_FAILURE is not fatal, so callers keep looping after a report. The report ends with Mismatch
// of the shrunk input, so that offset counts within the shrunk text, not the original.
void ExpectSame(std::string_view input, unsigned mask, const std::string& where) {
  const std::string mismatch = Mismatch(input, mask);
  if (mismatch.empty()) return;
  const std::string small = Shrink(std::string(input), mask);
  ADD_FAILURE() << where << ", options " << reference::Options::FromMask(mask).Describe()
                << "\n  input:  " << Escaped(input) << "\n  shrunk: " << Escaped(small) << "\n"
                << Mismatch(small, mask);
}

// The 21 pieces make every string of up to three pieces: 1 + 21 + 441 + 9,261 = 9,724 strings.
// Each string is checked under every mask gathered below.
TEST(DifferentialTest, EveryShortTokenStringUnderEveryOptionSet) {
  const std::vector<std::string> alphabet = {"<pre>",   "</pre>",      "<p align=center>",
                                             "</p>",    "\r\n",        "\n",
                                             "  ",      " ",           "<",
                                             ">",       "\"",          "'",
                                             "a=\"b\"", "<!--webbot ", "<em",
                                             "<b>",     " t=\"",       "&lt;",
                                             "&amp;",   "<!---->",     "<form method=get"};
  // strings starts with the empty input, so that input is compared under every mask too.
  std::vector<std::string> strings = {""};
  std::vector<std::string> previous = {""};
  // previous holds only the strings of the last length, so each round appends every piece to those
  // and not to shorter ones.
  for (int length = 1; length <= 3; ++length) {
    std::vector<std::string> next;
    for (const std::string& s : previous) {
      for (const std::string& t : alphabet) next.push_back(s + t);
    }
    strings.insert(strings.end(), next.begin(), next.end());
    previous = std::move(next);
  }
  // Every set of the seven; the extras alone, with the seven, and all.
  std::vector<unsigned> masks;
  // Every mask from 0 through kAll comes first, then each of eight extra sets once alone and once
  // joined to kAll.
  for (unsigned mask = 0; mask <= kAll; ++mask) masks.push_back(mask);
  for (const unsigned extras :
       {unsigned{kComments}, unsigned{kReferences}, unsigned{kDefaults}, unsigned{kMetaCharset},
        unsigned{kEndTags}, unsigned{kTidy}, kComments | kReferences, kMax & ~kAll}) {
    masks.push_back(extras);
    masks.push_back(kAll | extras);
  }
  int failures = 0;
  for (const std::string& s : strings) {
    for (const unsigned mask : masks) {
      // The break leaves only the inner loop, so after five failures each remaining string is
      // skipped at once without comparing. ExpectSame compares again and shrinks, which is costly,
      // so it runs only for pairs already known to fail.
      if (failures >= 5) break;
      if (!Mismatch(s, mask).empty()) {
        ++failures;
        ExpectSame(s, mask, "exhaustive");
      }
    }
  }
}

// The pass table's calls one by one, through the engine's ReplaceAll and
// the other passes, against the reference: the definition Compress's
// grouped scans are held to stays exact itself.
TEST(DifferentialTest, PassTableCallByCall) {
  // ASSERT_EQ stops at the first seed that differs, with no shrinking. The seed alone rebuilds the
  // same input and mask, since the length, the tokens, their case and then the mask are drawn in
  // that order from one generator.
  const auto& tokens = Tokens();
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    std::mt19937 random(seed);
    const std::size_t target = random() % 300;
    std::string input;
    while (input.size() < target) input += RandomCase(tokens[random() % tokens.size()], random);
    const unsigned mask = RandomMask(random);
    // Escaped on both sides makes control and high bytes readable in gtest's comparison message.
    ASSERT_EQ(Escaped(EngineCallByCall(input, mask)), Escaped(ReferenceCompress(input, mask)))
        << "seed " << seed << ", options " << reference::Options::FromMask(mask).Describe()
        << "\n  input: " << Escaped(input);
  }
}

TEST(DifferentialTest, SeededRandomDocuments) {
  // HTMLCOMPRESS_TEST_SEED moves the window of 3,000 seeds, so other documents can be tried or a
  // reported seed rerun. When it is unset the window starts at 1, and text strtoul cannot read
  // gives 0.
  const char* seed_text = std::getenv("HTMLCOMPRESS_TEST_SEED");
  const unsigned first_seed =
      seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 1;
  const auto& tokens = Tokens();
  int failures = 0;
  for (unsigned seed = first_seed; seed < first_seed + 3000 && failures < 5; ++seed) {
    std::mt19937 random(seed);
    // One document in four gets a length under 4,000 and the others under 300. The draw that
    // chooses comes before the length draw.
    const std::size_t target = random() % 4 == 0 ? random() % 4000 : random() % 300;
    std::string input;
    while (input.size() < target) {
      // One piece in five is a single byte from 0 to 255, which brings in control and non-ASCII
      // bytes in places the tokens never put them.
      if (random() % 5 == 0) {
        input += static_cast<char>(random() % 256);
      } else {
        input += RandomCase(tokens[random() % tokens.size()], random);
      }
    }
    const unsigned mask = RandomMask(random);
    // The loop condition ends the run after five failing seeds.
    if (!Mismatch(input, mask).empty()) {
      ++failures;
      ExpectSame(input, mask, "seed " + std::to_string(seed));
    }
  }
}

// Long pages of tags and text with a line break here and there, as real
// pages are: the scans that skip many bytes at a time get long runs to skip.
TEST(DifferentialTest, LongPagesWithFewLineBreaks) {
  // The first 12 pieces, through "</b>", are ordinary tags and text. The other 21 carry line
  // breaks, regions, quotes and centred paragraphs.
  const std::vector<std::string> pieces = {"<p>",
                                           "</p>",
                                           "<a href=x.html>",
                                           "</a>",
                                           "<span class=c>",
                                           "</span>",
                                           "<td>",
                                           "<tr>",
                                           "text ",
                                           "more words ",
                                           "<b>",
                                           "</b>",
                                           "<img src=a.png alt=\"two words\">",
                                           "<a title='x>y'>",
                                           "<p title=\"a > b\">",
                                           "<pre>",
                                           "</pre>",
                                           "<script>",
                                           "</script>",
                                           "<!-- c -->",
                                           "<!--webbot x-->",
                                           "  ",
                                           "\r\n",
                                           "\n",
                                           "\r",
                                           "<strong>",
                                           "</em>",
                                           "<",
                                           ">",
                                           "\"",
                                           "<P ALIGN=CENTER>",
                                           "<textarea>",
                                           "</textarea>"};
  // Sixty pages of 2,000 to 21,999 bytes each.
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    std::string input;
    const std::size_t target = 2000 + random() % 20000;
    while (input.size() < target) {
      // Rare pieces (line breaks, regions, quotes) one time in eight.
      const std::size_t k = random() % 8 == 0 ? random() % pieces.size() : random() % 12;
      input += RandomCase(pieces[k], random);
    }
    // Even seeds use kAll and draw no mask. Odd seeds draw one after the page is built.
    const unsigned mask = seed % 2 == 0 ? unsigned{kAll} : RandomMask(random);
    // There is no failure cap here: every failing page is shrunk and reported, and shrinking a
    // page of this size takes many compress calls.
    ExpectSame(input, mask, "long page, seed " + std::to_string(seed));
  }
}

}  // namespace
}  // namespace velmar::testing
