/*
 * Checks the stored table of comments and the drawing of the one that belongs to a score. The
 * table is split at "$" and its pieces are compared by size, line breaks and a few full texts. The
 * fixture then lets ShowComment write to a real DrawPanel over the headless platform, and reads
 * the comment and its colour back from the platform's log.
 */
#include "calc/comments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_platform.h"

namespace yaoheng::calc {
namespace {

using testing::Hex;
using testing::ToGbk;

TEST(CommentTable, Holds802BytesOfTwentyComments) {
  EXPECT_EQ(CommentTable().size(), 802u);
  EXPECT_EQ(CommentTable().find('\0'), std::string_view::npos);
  // The sizes below add up to 782, so the other 20 of the 802 bytes are separators. That is one
  // more than twenty pieces need between them, and it must not yield an extra empty piece.
  const TextArray comments = SplitText(CommentTable(), "$");
  ASSERT_EQ(comments.size(), 20u);
  const std::size_t bytes[20] = {60, 29, 55, 43, 48, 26, 22, 24, 10, 18,
                                 22, 24, 72, 30, 26, 33, 75, 51, 34, 80};
  std::vector<std::size_t> with_crlf;
  for (std::size_t i = 0; i < comments.size(); ++i) {
    EXPECT_EQ(comments[i].size(), bytes[i]) << "comment " << i + 1;
    if (comments[i].find("\r\n") != std::string::npos) with_crlf.push_back(i + 1);
  }
  EXPECT_EQ(with_crlf, (std::vector<std::size_t>{2, 12, 13, 17, 20}));
  EXPECT_EQ(comments[1].substr(comments[1].size() - 2), "\r\n");
  EXPECT_EQ(comments[11].substr(comments[11].size() - 2), "\r\n");
  EXPECT_EQ(comments[0], ToGbk(u"举世无双，你的人品，万年难遇。你的好，已经无法用言语来形容。"));
  EXPECT_EQ(comments[17], ToGbk(u"QJ犯，你十年以后可能，会出来享受几天。但本性难改啊!"));
  EXPECT_EQ(comments[19],
            ToGbk(u"你的人品简直差到了，空前绝后\r\n。狗见狗咬，人见人杀，蚂蚁见了都会搬动千军万马来！"));
}

class ShowCommentTest : public ::testing::Test {
 protected:
  // Without an existing control the panel would report it as gone instead of drawing.
  ShowCommentTest() { platform.windows.panel().exists = true; }

  // The comment number and the colour that ShowComment writes for a score.
  std::pair<int, std::string> Show(std::int32_t score) {
    // Clear puts the text position back at the top, and emptying the log drops the texts of
    // earlier calls, so each result depends on its own score alone.
    panel.Clear();
    platform.log.entries.clear();
    ShowComment(score, panel, fatal);
    const std::vector<std::string> texts = platform.Only({"text "});
    if (texts.empty()) return {0, ""};
    // "text X,Y COLOUR 评论:<comment piece> @tick": find the comment by its first piece.
    const TextArray comments = SplitText(CommentTable(), "$");
    const std::string first = texts.front();
    // In "text 0,0 001326D5 ..." the search from index 5 skips the space after "text" and finds
    // the one after the position; the colour is the eight digits behind it.
    const std::string colour = first.substr(first.find(' ', 5) + 1, 8);
    for (std::size_t k = 0; k < comments.size(); ++k) {
      const std::string line = JoinTexts({ToGbk(u"评论:"), comments[k]});
      const std::string piece = line.substr(0, line.find_first_of("\r\n"));
      // The space before and the " @" after make the whole piece match, so a comment that merely
      // begins another is not taken for it.
      if (first.find(" " + piece + " @") != std::string::npos) {
        return {static_cast<int>(k) + 1, colour};
      }
    }
    return {-1, colour};
  }

  testing::HeadlessPlatform platform;
  ui::DrawPanel panel{platform.windows.panel(), {}, [](std::string_view) {}};
  FatalReport fatal = [](std::string_view, std::int32_t) { FAIL() << "no fatal error expected"; };
};

TEST_F(ShowCommentTest, EveryScoreFrom0To100FindsItsBandAndColour) {
  // Bands count from 1, so entry 0 is only a filler.
  const std::uint32_t colours[21] = {0,          0x00003106, 0x001326D5, 0x00132752, 0x001327CF,
                                     0x0013284C, 0x001328C9, 0x00132946, 0x001329C3, 0x00BF8358,
                                     0x00BF83D5, 0x00BF8452, 0x00BF84CF, 0x00BF854C, 0x00BF85C9,
                                     0x00BF8646, 0x00BF86C3, 0x00BF8740, 0x00BF87BD, 0x00BF883A,
                                     0x00BF88B7};
  for (std::int32_t score = 0; score <= 100; ++score) {
    // Band 1 covers 95 to 100; band k covers 100 - 5k to 104 - 5k; 0 falls in band 20.
    const int band = score >= 95 ? 1 : (score == 0 ? 20 : (104 - score) / 5);
    // Scores 94 and 90 both give band 2 (10 / 5 and 14 / 5), 89 gives 3 (15 / 5).
    EXPECT_EQ(Show(score), std::make_pair(band, Hex(colours[band]))) << "score " << score;
  }
}

TEST_F(ShowCommentTest, ScoresOutsideTheBandsWriteNothing) {
  // Show returns 0 and an empty colour when no text was drawn.
  EXPECT_EQ(Show(101), std::make_pair(0, std::string()));
  EXPECT_EQ(Show(-1), std::make_pair(0, std::string()));
}

TEST_F(ShowCommentTest, TheCommentsLineBreaksGoToThePanel) {
  Show(94);  // comment 2 ends with CR LF: one drawn line, then an empty one
  EXPECT_EQ(platform.Only({"text "}),
            (std::vector<std::string>{"text 0,0 001326D5 " +
                                      ToGbk(u"评论:万众敬仰，人见人爱 花见花开") + " @1000"}));
  // Two line starts, 14 pixels each.
  EXPECT_EQ(panel.TextPos(), (platform::Point{0, 28}));
}

TEST_F(ShowCommentTest, TheSameScoreWritesTheSameLineTwice) {
  Show(7);
  const std::vector<std::string> first = platform.Only({"text "});
  Show(7);
  EXPECT_EQ(platform.Only({"text "}), first);
  // Score 7 is band 19 (97 / 5), whose colour stays set after the line is written.
  EXPECT_EQ(panel.TextColor(), 0x00BF883Au);
}

}  // namespace
}  // namespace yaoheng::calc
