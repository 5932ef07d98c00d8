/*
 * Pins down the conversions between text, bytes and numbers, and the text operations, on byte
 * strings in GBK. Tables list each input with its exact result, mostly at the edges. RealToText
 * and TextToNumber share their tables with the portable:: versions, so both implementations must
 * agree. The tests are independent of each other, but the locale test changes state of the whole
 * process and has to put it back.
 */
#include "calc/text_values.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "calc/decimal_text.h"
#include "support/headless_platform.h"

namespace yaoheng::calc {
namespace {

using testing::ToGbk;
using namespace std::string_literals;

TEST(TextValues, LengthCountsBytesUpToTheTerminator) {
  EXPECT_EQ(TextLength(""), 0);
  EXPECT_EQ(TextLength("abc"), 3);
  EXPECT_EQ(TextLength(ToGbk(u"测试")), 4);
  // The s suffix keeps the zero byte and what follows it; without it the string itself would end
  // at "ab" and prove nothing.
  EXPECT_EQ(TextLength("ab\0cd"s), 2);
}

// Positions count from 1. A byte from 0x80 up reads as its value less 256, so 0xB2 (178) gives
// -78, whether or not the compiler's char is signed.
TEST(TextValues, CharCodeReadsSignedBytesAndZeroOutside) {
  const std::string text = ToGbk(u"测a");  // B2 E2 61
  struct Case {
    std::int32_t position;
    std::int32_t code;
  } cases[] = {{1, -78}, {2, -30}, {3, 97}, {0, 0}, {-1, 0}, {4, 0}, {1000, 0}};
  for (const Case& c : cases) EXPECT_EQ(CharCode(text, c.position), c.code) << c.position;
  EXPECT_EQ(CharCode("\x7F\x80\xFF", 1), 127);
  EXPECT_EQ(CharCode("\x7F\x80\xFF", 2), -128);
  EXPECT_EQ(CharCode("\x7F\x80\xFF", 3), -1);
}

TEST(TextValues, BytesToTextStopsAtTheFirstZeroByte) {
  EXPECT_EQ(BytesToText("ab\0cd"s), "ab");
  EXPECT_EQ(BytesToText("\0ab"s), "");
  EXPECT_EQ(BytesToText("abc"), "abc");
  EXPECT_EQ(ToBytes(""), "");
  EXPECT_EQ(ToBytes(ToGbk(u"测试")), "\xB2\xE2\xCA\xD4");
}

TEST(TextValues, IntToTextIsPercentD) {
  // The lowest value is written as a subtraction because 2147483648 does not fit an int, and the
  // minus sign would apply only after the literal had taken a wider type.
  struct Case {
    std::int32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {48, "48"}, {-5, "-5"}, {2147483647, "2147483647"},
               {-2147483647 - 1, "-2147483648"}};
  for (const Case& c : cases) EXPECT_EQ(IntToText(c.value), c.text);
}

// Thirteen significant digits, trailing zeros dropped. The exponent form starts at 1e13 and below
// 1e-4: 9999999999999 still has 13 digits and stays plain, while 1e-5 becomes "1e-05".
TEST(TextValues, RealToTextIsPercentPoint13G) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0.0, "0"},        {125.0, "125"},         {1000.0, "1000"},
               {2375.0, "2375"},  {0.5, "0.5"},           {1e13, "1e+13"},
               {9999999999999.0, "9999999999999"},        {-2.25, "-2.25"},
               {1.0 / 3, "0.3333333333333"},              {1e-5, "1e-05"},
               {123456789.125, "123456789.125"},          {-0.0, "-0"},
               {1.7976931348623157e308, "1.797693134862e+308"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RealToText(c.value), c.text) << c.value;
    // The stand-in for runtimes without the floating-point <charconv>.
    EXPECT_EQ(portable::FormatG13(c.value), c.text) << c.value;
  }
}

// The longest prefix that forms a number counts, after white space and at most one sign. An
// exponent without digits is left out, so "2.5E+x" reads as 2.5, and "0x1A" stops after its zero.
// Too large a number gives infinity, too small a one zero.
TEST(TextValues, TextToNumberReadsTheLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"12550", 12550.0}, {"48", 48.0},     {"  \t-12.5xyz", -12.5}, {"+7", 7.0},
               {"1e3", 1000.0},   {"abc", 0.0},     {"", 0.0},              {"-", 0.0},
               {".5", 0.5},       {"12551000", 12551000.0},                 {"--3", 0.0},
               {"\n\v\f\r7", 7.0},  {"1e", 1.0},       {"2.5E+x", 2.5},       {"3.e2", 300.0},
               {".", 0.0},         {"0x1A", 0.0},     {"1,5", 1.0},          {"4.5.6", 4.5},
               {"+-1", 0.0},       {"1e400", HUGE_VAL},                      {"1e-400", 0.0},
               {"-INFINITY", -HUGE_VAL},              {"infinit", HUGE_VAL}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(portable::ParseLeadingNumber(c.text), c.value) << c.text;
  }
  // NaN compares unequal even to itself, so these cases cannot go in the table above.
  for (const char* nan : {"nan", "NaN(123)x", "-nan"}) {
    EXPECT_TRUE(std::isnan(TextToNumber(nan))) << nan;
    EXPECT_TRUE(std::isnan(portable::ParseLeadingNumber(nan))) << nan;
  }
}

TEST(TextValues, TextToNumberIgnoresTheCLocale) {
  // A locale with a decimal comma must not change how "2.5" reads.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_NUMERIC, "German_Germany.1252") == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  // These checks are EXPECT, not ASSERT: a failing ASSERT would return at once and leave the comma
  // locale set for later tests.
  EXPECT_DOUBLE_EQ(TextToNumber("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(TextToNumber("2,5"), 2.0);
  EXPECT_EQ(RealToText(2.5), "2.5");
  EXPECT_DOUBLE_EQ(portable::ParseLeadingNumber("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(portable::ParseLeadingNumber("2,5"), 2.0);
  EXPECT_EQ(portable::FormatG13(2.5), "2.5");
  std::setlocale(LC_NUMERIC, "C");
}

// Values beyond 32 bits keep their low 32 bits, so 2147483648 (0x80000000) comes out as the lowest
// negative integer.
TEST(TextValues, TruncateToIntDropsTheFractionTowardZero) {
  struct Case {
    double value;
    std::int32_t result;
  } cases[] = {{2.9, 2},   {-2.9, -2}, {12550.0, 12550}, {0.0, 0},
               {4294967296.0 + 5, 5},  // the low 32 bits of a 64-bit integer
               {2147483648.0, -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.result) << c.value;
}

// The search steps over whole GBK characters and resumes after each match: in "aaa" the match
// takes the first two letters, leaving one "a" behind the "b". An empty search text changes
// nothing. In the table "\xE2" and "a" are separate literals because "a" is a hexadecimal digit
// and would join the escape.
TEST(TextValues, ReplaceTextReplacesEveryOccurrenceLeftToRight) {
  struct Case {
    std::string text, search, replacement, result;
  } cases[] = {
      {"-48", "-", "", "48"},
      {"48", "-", "", "48"},
      {"", "-", "x", ""},
      {"abc", "", "x", "abc"},
      {"aaa", "aa", "b", "ba"},        // no overlap
      {"aXbX", "X", "XX", "aXXbXX"},   // replaced text is not scanned again
      {"AbA", "a", "-", "AbA"},        // case matters
      {ToGbk(u"测a"), "\xE2" "a", "!", ToGbk(u"测a")},  // no match on a trail byte
      {ToGbk(u"测-试"), "-", "", ToGbk(u"测试")},
      {"a-\x81", "-", "", "a\x81"},  // a lead byte with no trail byte ends the text
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceText(c.text, c.search, c.replacement), c.result);
}

// Each separator closes a piece, even an empty one, and text after the last separator is added
// only if there is some. So "$$" gives two empty pieces and "x$y$" gives two, not three.
TEST(TextValues, SplitTextHasNoEmptyLastPiece) {
  struct Case {
    std::string text;
    TextArray pieces;
  } cases[] = {
      {"x$y$", {"x", "y"}},
      {"x$$y", {"x", "", "y"}},
      {"$x", {"", "x"}},
      {"x", {"x"}},
      {"", {}},
      {"$", {""}},
      {"$$", {"", ""}},
      // A "$" (0x24) never matches as the trail byte of a double-byte character.
      {"\x81\x24" "a$b", {"\x81\x24" "a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, "$"), c.pieces) << c.text;
}

TEST(TextValues, JoinTextsKeepsArgumentOrderAndSkipsNothing) {
  EXPECT_EQ(JoinTexts({"1255", "125"}), "1255125");
  EXPECT_EQ(JoinTexts({"a", "", "b"}), "ab");
  EXPECT_EQ(JoinTexts({}), "");
}

TEST(TextValues, ElementAtReportsIndicesOutsideTheArray) {
  const TextArray array = {"a", "b"};
  std::vector<std::pair<std::string, std::int32_t>> reports;
  // Throwing keeps control from returning to ElementAt, which has no element to give for a bad
  // index. The message is copied into the list first, so it can be checked after the unwinding.
  const FatalReport record = [&](std::string_view message, std::int32_t code) {
    reports.emplace_back(message, code);
    throw testing::ProgramExit{-1};
  };
  EXPECT_EQ(ElementAt(array, 2, record), "b");
  EXPECT_THROW(ElementAt(array, 0, record), testing::ProgramExit);
  EXPECT_THROW(ElementAt(array, 3, record), testing::ProgramExit);
  // Stops the test here if a report is absent, since the next lines index the list.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], std::make_pair(ToGbk(u"数组成员引用下标必须大于等于1"), 4));
  EXPECT_EQ(reports[1], std::make_pair(ToGbk(u"数组成员引用下标超出定义范围"), 1));
}

}  // namespace
}  // namespace yaoheng::calc
