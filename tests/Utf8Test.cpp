// The one UTF-8 codec: decoding that marks what is not UTF-8, encoding, and the byte that
// continues a character.
#include <gtest/gtest.h>

#include <string>

#include "records/Utf8.h"

namespace kdl::test {
namespace {

TEST(Utf8, DecodesAndMarksWhatIsNot) {
  EXPECT_EQ(DecodeUtf8("A\xc3\xa9\xe2\x80\x99\xf0\x9f\x93\xba"), U"A\u00e9\u2019\U0001F4FA");
  EXPECT_EQ(DecodeUtf8("a\xc3(b"), U"a\uFFFD(b");                          // a sequence broken off
  EXPECT_EQ(DecodeUtf8("\xc0\xafx"), U"\uFFFD\uFFFDx");                    // an overlong form
  EXPECT_EQ(DecodeUtf8("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");            // a surrogate
  EXPECT_EQ(DecodeUtf8("\xe2\x80"), U"\uFFFD\uFFFD");                      // cut at the end
  EXPECT_EQ(DecodeUtf8("\xf4\x90\x80\x80"), U"\uFFFD\uFFFD\uFFFD\uFFFD");  // beyond U+10FFFF
  EXPECT_EQ(DecodeUtf8("\xff"), U"\uFFFD");
  EXPECT_EQ(DecodeUtf8(""), U"");
}

TEST(Utf8, EncodesEveryLengthAndReadsItBack) {
  const struct {
    char32_t code;
    const char* utf8;
  } cases[] = {
      {U'A', "A"},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0xE9, "\xc3\xa9"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0x2591, "\xe2\x96\x91"},  // ░, code page 437's 176
      {0xFFFD, "\xef\xbf\xbd"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    AppendUtf8(out, c.code);
    EXPECT_EQ(out, std::string("x") + c.utf8) << static_cast<unsigned>(c.code);
    EXPECT_EQ(DecodeUtf8(c.utf8), std::u32string(1, c.code)) << static_cast<unsigned>(c.code);
  }
  // What has no UTF-8 form is written as U+FFFD.
  for (char32_t none : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    std::string out;
    AppendUtf8(out, none);
    EXPECT_EQ(out, "\xef\xbf\xbd") << static_cast<unsigned>(none);
  }
}

TEST(Utf8, OnlyTheBytes80ToBFContinueACharacter) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(IsUtf8Continuation(static_cast<char>(b)), b >= 0x80 && b <= 0xBF) << b;
  }
}

}  // namespace
}  // namespace kdl::test
