/*
 * Checks the name score from the digest up: MD5 is held to known digests first, then the steps
 * that lead to a score. A name goes in as GBK bytes, DigestText gives 32 lowercase hexadecimal
 * digits, RunningSums adds up the character codes of those digits, and ComputeNameScore brings the
 * last sum into 1 to 100. When several tests fail together, the earliest step is the one to look
 * at.
 */
#include "calc/name_score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/digest.h"
#include "support/headless_platform.h"

namespace yaoheng::calc {
namespace {

using testing::ToGbk;

std::string HexOf(const platform::Md5Digest& digest) {
  std::string hex;
  // Dropping the first six characters leaves two digits a byte, leading zero included, so 16 bytes
  // give the 32 digits of the expected texts.
  for (const std::uint8_t byte : digest) hex += testing::Hex(byte).substr(6);
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

// RFC 1321, appendix A.5.
TEST(Md5, GivesTheRfc1321TestSuite) {
  struct Case {
    std::string message, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexOf(platform::Md5(c.message)), c.digest) << c.message;
}

TEST(Md5, DigestsZeroBytesAndLongInputsWhole) {
  // Built with an explicit length, because a plain "\0" literal would convert to an empty string
  // and test the wrong message.
  EXPECT_EQ(HexOf(platform::Md5(std::string(1, '\0'))), "93b885adfe0da089cdf634904fd59f71");
  EXPECT_EQ(HexOf(platform::Md5(std::string(1000000, 'a'))), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(NameScore, WorkedExamplesGiveEveryRunningSum) {
  struct Case {
    std::u16string name;
    std::string digest_text;
    // One sum for each digest digit: add its character code, then take off 100 once if the result
    // is above 100. For "abc", "9" gives 57, "0" gives 57 + 48 = 105, so 5, and the next "0" gives
    // 53. A sum of exactly 100 stays, so 100 + 102 for "f" leaves 102.
    std::vector<std::int32_t> sums;
    std::int32_t score;
  } cases[] = {
      {u"abc",
       "900150983cd24fb0d6963f7d28e17f72",
       {57, 5,  53, 2,  55, 3,  60, 16, 67, 66, 66, 16, 68,  70,  68, 16,
        16, 70, 27, 81, 32, 34, 89, 89, 39, 95, 96, 45, 100, 102, 57, 7},
       7},
      {u"",
       "d41d8cd98f00b204e9800998ecf8427e",
       {100, 52, 1,  1,  57, 56, 56, 13, 69, 71, 19, 67, 65, 15, 63, 15,
        16,  73, 29, 77, 25, 82, 39, 95, 96, 95, 97, 53, 5,  55, 10, 11},
       11},
      {u"测试",
       "ff13f7f55f7154f6984d9a26d8a317f9",
       {2,  4,  53, 4, 6,  61, 63, 16, 69, 71, 26, 75, 28, 80, 82, 36,
        93, 49, 1,  1, 58, 55, 5,  59, 59, 15, 12, 63, 12, 67, 69, 26},
       26},
  };
  for (const Case& c : cases) {
    const std::string name = platform::Utf16ToGbk(c.name);
    EXPECT_EQ(DigestText(name), c.digest_text);
    EXPECT_EQ(RunningSums(DigestText(name)), c.sums);
    EXPECT_EQ(ComputeNameScore(name), c.score);
  }
}

TEST(NameScore, OnlyTheGbkBytesOfANameGiveItsScore) {
  EXPECT_EQ(ComputeNameScore(ToGbk(u"测试")), 26);
  EXPECT_EQ(ComputeNameScore(ToGbk(u"x²")), 63);                // "x?": the code page has no "²"
  EXPECT_NE(ComputeNameScore("\xE6\xB5\x8B\xE8\xAF\x95"), 26);  // the same name in UTF-8
}

// The last digit "e" (101) meets a sum of 100: 201 less 100 is still 101, so the score needs one
// more reduction, to 1.
TEST(NameScore, AFinalSumAbove100IsBroughtIntoRange) {
  const std::vector<std::int32_t> sums = RunningSums(DigestText("dg"));
  ASSERT_EQ(DigestText("dg"), "2f7e54fe9de9db73067f562bc22d6eae");
  EXPECT_EQ(std::vector<std::int32_t>(sums.end() - 4, sums.end()),
            (std::vector<std::int32_t>{2, 3, 100, 101}));
  EXPECT_EQ(ComputeNameScore("dg"), 1);
}

TEST(NameScore, EveryNameScoresFrom1To100) {
  // Names of every length up to a few blocks, every byte value, and a very long one.
  std::string name;
  for (int i = 0; i < 2000; ++i) {
    // 37 is odd, so the low byte takes all 256 values before it repeats.
    name.push_back(static_cast<char>(i * 37 + 11));
    const std::int32_t score = ComputeNameScore(name);
    ASSERT_GE(score, 1) << i;
    ASSERT_LE(score, 100) << i;
  }
  const std::int32_t long_score = ComputeNameScore(std::string(100000, 'x'));
  EXPECT_GE(long_score, 1);
  EXPECT_LE(long_score, 100);
  EXPECT_EQ(ComputeNameScore(std::string(100000, 'x')), long_score);
}

TEST(NameScore, AbsByTextIsTheAbsoluteValue) {
  for (const std::int32_t n : {0, 48, 102, -48, -5, 2147483647}) {
    EXPECT_EQ(AbsByText(n), n < 0 ? -n : n) << n;
  }
}

}  // namespace
}  // namespace yaoheng::calc
