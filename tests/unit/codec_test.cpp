#include "platform/codec.h"

#include <gtest/gtest.h>

namespace yaoheng::platform {
namespace {

TEST(Codec, ConvertsBetweenUtf16AndCodePage936) {
  struct Case {
    std::u16string text;
    std::string gbk;
  } cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"测试", "\xB2\xE2\xCA\xD4"},
      {u"曜衡匣", "\xEA\xD7\xBA\xE2\xCF\xBB"},
      {u"，！", "\xA3\xAC\xA3\xA1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToGbk(c.text), c.gbk);
    EXPECT_EQ(GbkToUtf16(c.gbk), c.text);
  }
}

TEST(Codec, UnrepresentableCharactersBecomeOneQuestionMarkPerUnit) {
  struct Case {
    std::u16string text;
    std::string gbk;
  } cases[] = {
      {u"a\U0001F600b", "a??b"},  // an emoji outside the BMP: two units
      {u"a\U000E0001b", "a??b"},  // a tag character, which glibc's iconv drops unseen
      {u"\U00020000", "??"},      // a CJK extension B character
      {u"x\u0E01y", "x?y"},       // Thai: not in code page 936
      {std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"},  // unpaired high surrogate
      {std::u16string(1, char16_t(0xDC00)), "?"},               // unpaired low surrogate
      {std::u16string(u"z") + char16_t(0xD83D), "z?"},          // high surrogate at the end
      {u"x\u00B2 \u00A3\u00C9\uF900", "x? ???"},  // no best fit ("x2" on Windows by default)
      {u"\uE000\uE864\uF8F5", "???"},  // private use that Windows alone maps into the code page
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToGbk(c.text), c.gbk);
}

TEST(Codec, InvalidCodePage936BecomesReplacementCharacters) {
  // A lead byte with a byte that cannot follow it, and a lone lead byte at the end.
  EXPECT_EQ(GbkToUtf16("a\xB2\x20"
                       "b"),
            u"a\uFFFD b");
  EXPECT_EQ(GbkToUtf16("a\xB2"), u"a\uFFFD");
  // The user-defined areas are not characters of the code page on any platform.
  EXPECT_EQ(GbkToUtf16("\xAA\xA1"
                       "a\xFE\xFE"),
            u"\uFFFD\uFFFDa\uFFFD\uFFFD");
}

TEST(Codec, LongTextConvertsWhole) {
  const std::u16string text(100000, u'测');
  const std::string gbk = Utf16ToGbk(text);
  EXPECT_EQ(gbk.size(), 200000u);
  EXPECT_EQ(GbkToUtf16(gbk), text);
}

}  // namespace
}  // namespace yaoheng::platform
