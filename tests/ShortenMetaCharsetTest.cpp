// The MetaCharset extra: the long <meta> that names a page's encoding made
// short, where every reader takes the same encoding from both.

#include <gtest/gtest.h>

#include <string>

#include "PageEncoding.h"
#include "TestSupport.h"

namespace velmar::testing {
namespace {

// Each row goes through ExpectCompressCases, so the engine and the reference must both give the
// expected text. The short tag keeps the page's spelling of "meta" (upper-case META stays upper
// case) and drops a self-closing "/". The label loses its quotes and the blanks around "=", and
// whatever follows it in content goes. With kMax the return passes also take out the line breaks
// around the tag. Under kAll the tag stays whole, because kMetaCharset is not one of the seven
// bits.
TEST(ShortenMetaCharsetTest, LongFormBecomesShort) {
  const CompressCase cases[] = {
      {"quoted", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
       kMetaCharset, "<meta charset=utf-8>"},
      {"reversed, upper case, self-closing",
       "<META CONTENT='text/html;charset=ISO-8859-1' HTTP-EQUIV=content-type />", kMetaCharset,
       "<META charset=ISO-8859-1>"},
      {"label quoted in content", "<meta http-equiv=content-type content=\"charset='koi8-r'\">",
       kMetaCharset, "<meta charset=koi8-r>"},
      {"blanks around =, more after",
       "<meta http-equiv=content-type content=\"text/html; charset = windows-1252; x\">",
       kMetaCharset, "<meta charset=windows-1252>"},
      {"with every option and extra",
       "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n", kMax,
       "<head><meta charset=utf-8>"},
      {"off unless named", "<meta http-equiv=content-type content=\"charset=utf-8\">", kAll,
       "<meta http-equiv=content-type content=\"charset=utf-8\">"},
  };
  ExpectCompressCases(cases);
}

TEST(ShortenMetaCharsetTest, OtherMetasStay) {
  // Wraps Unchanged so that every row below expects its page back when kMetaCharset is the only
  // option set.
  const auto stays = [](const char* name, const char* page) {
    return Unchanged(name, page, kMetaCharset);
  };
  // A tag is shortened only when it has exactly the two attributes, http-equiv=content-type and
  // one content. That content must hold "charset=" with a label that needs no quotes, has no
  // reference, closes every quote it opens and is plain ASCII. The tag must also be a tag: inside
  // the text of a noscript or a title it is text.
  const CompressCase cases[] = {
      stays("a third attribute",
            "<meta name=x http-equiv=content-type content=\"text/html; charset=utf-8\">"),
      stays("no http-equiv", "<meta content=\"text/html; charset=utf-8\">"),
      stays("another http-equiv", "<meta http-equiv=refresh content=\"5; charset=utf-8\">"),
      stays("two contents",
            "<meta http-equiv=content-type content=\"charset=utf-8\" content=\"charset=x\">"),
      stays("no charset in content", "<meta http-equiv=content-type content=text/html>"),
      stays("charset without =", "<meta http-equiv=content-type content=\"charset utf-8\">"),
      stays("a reference", "<meta http-equiv=content-type content=\"charset=&#117;tf-8\">"),
      stays("a label that needs quotes",
            "<meta http-equiv=content-type content=\"charset='utf 8'\">"),
      stays("an unclosed quote", "<meta http-equiv=content-type content=\"charset='utf-8\">"),
      stays("a byte above 127",
            "<meta http-equiv=content-type content=\"text/html\xA0; charset=utf-9\">"),
      stays("in a noscript's text",
            "<noscript><meta http-equiv=content-type content=\"charset=utf-8\"></noscript>"),
      stays("in a title", "<title><meta http-equiv=content-type content=charset=x></title>"),
  };
  ExpectCompressCases(cases);
}

// What the first 1,024 bytes say of the encoding stays what it was.
TEST(ShortenMetaCharsetTest, TheFirstBytesReadAsBefore) {
  // This tag is 71 bytes long, and its shortened form, "<meta charset=shift_jis>", is 24.
  const std::string meta =
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">";
  // With 1,000 bytes in front, the long tag starts at byte 1000 and ends at 1071, crossing the
  // 1,024-byte window. The short form would end at exactly 1024, wholly inside the window.
  const std::string pad(1000, 'a');
  // The pages are 71, 1,071 and 1,171 bytes long.
  const std::string cases[] = {
      meta,                          // in them: the same encoding, said shortly
      pad + meta,                    // across their end: it would come into them
      std::string(1100, 'a') + meta  // past them: stays past them
  };
  for (const std::string& page : cases) {
    // The page size tells the three cases apart in a failure message.
    SCOPED_TRACE(page.size());
    const std::string result = EngineCompress(page, kMetaCharset);
    // Whatever the engine chooses for a position, the reference must choose the same.
    EXPECT_EQ(result, ReferenceCompress(page, kMetaCharset));
    const auto head = [](std::string_view text) {
      // Only the first 1,024 bytes are read, or the whole text when it is shorter, as with the
      // 71-byte page.
      return SniffEncoding(text.substr(0, std::min<std::size_t>(text.size(), 1024)));
    };
    // Both whether an encoding is found and its name must be the same before and after.
    EXPECT_EQ(head(result).found, head(page).found);
    EXPECT_EQ(head(result).name, head(page).name);
  }
  // A tag wholly inside the window is shortened.
  EXPECT_EQ(EngineCompress(meta, kMetaCharset), "<meta charset=shift_jis>");
  // A tag that crosses the window's end stays long, since its short form would fall wholly inside
  // the window.
  EXPECT_EQ(EngineCompress(pad + meta, kMetaCharset), pad + meta);
}

}  // namespace
}  // namespace velmar::testing
