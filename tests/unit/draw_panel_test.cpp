#include "ui/draw_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/headless_platform.h"

namespace yaoheng::ui {
namespace {

using testing::ToGbk;

class DrawPanelTest : public ::testing::Test {
 protected:
  DrawPanelTest() { surface().exists = true; }
  testing::RecordingSurface& surface() { return platform.windows.panel(); }
  std::vector<std::string> Texts() const { return platform.Only({"text "}); }

  testing::HeadlessPlatform platform;
  std::vector<std::string> gone;
  DrawPanel panel{surface(), {}, [this](std::string_view message) {
                    gone.emplace_back(message);
                    throw testing::ProgramExit{-1};
                  }};
};

TEST_F(DrawPanelTest, LineBreaksAndSpacing) {
  // The fake font is 12 pixels high, so lines start 14 pixels apart; "tall" is 20 high.
  surface().heights = {{"tall", 20}};
  struct Case {
    std::string text;
    std::vector<std::string> drawn;  // "y piece"
    int end_y;
  } cases[] = {
      {"", {}, 14},
      {"ab", {"0 ab"}, 14},
      {"ab\r\ncd", {"0 ab", "14 cd"}, 28},
      {"ab\r\n", {"0 ab"}, 28},
      {"\r\n", {}, 28},
      {"ab\n\ncd", {"0 ab", "14 cd"}, 28},  // two line feeds: one break
      {"ab\r\rcd", {"0 ab", "28 cd"}, 42},  // two carriage returns: two breaks
      {"ab\n\rcd", {"0 ab", "28 cd"}, 42},  // LF then CR: two breaks
      {"\nab", {"14 ab"}, 28},
      {"a\tb", {"0 a\tb"}, 14},                                // no tab expansion, one piece
      {"ab\r\ntall\r\ncd", {"0 ab", "14 tall", "36 cd"}, 50},  // each piece its own height
  };
  for (const Case& c : cases) {
    panel.Clear();
    platform.log.entries.clear();
    panel.WriteTextLine(c.text);
    std::vector<std::string> drawn;
    for (const std::string& entry : Texts()) {
      // "text 0,Y COLOUR PIECE @tick"
      const std::size_t comma = entry.find(',');
      const std::size_t colour = entry.find(' ', comma);
      const std::size_t piece = entry.find(' ', colour + 1) + 1;
      ASSERT_EQ(entry.substr(5, comma - 5), "0");
      drawn.push_back(entry.substr(comma + 1, colour - comma - 1) + " " +
                      entry.substr(piece, entry.rfind(" @") - piece));
    }
    EXPECT_EQ(drawn, c.drawn) << ::testing::PrintToString(c.text);
    EXPECT_EQ(panel.TextPos(), (platform::Point{0, c.end_y})) << ::testing::PrintToString(c.text);
  }
}

TEST_F(DrawPanelTest, LinesGoOnBelowTheLastOneUntilClear) {
  for (int i = 0; i < 8; ++i) panel.WriteTextLine("x");
  // The seventh line starts at 84 (its top 4 pixels show), the eighth at 98 (below the
  // panel): nothing scrolls, wraps or returns to the top.
  EXPECT_EQ(Texts()[6], "text 0,84 00000000 x @1000");
  EXPECT_EQ(Texts()[7], "text 0,98 00000000 x @1000");
  EXPECT_EQ(panel.TextPos(), (platform::Point{0, 112}));
  panel.Clear();
  EXPECT_EQ(platform.log.entries.back(), "fill 0,0,408,88 00000000 @1000");
  EXPECT_EQ(panel.TextPos(), (platform::Point{0, 0}));
}

TEST_F(DrawPanelTest, TextColorAppliesToLaterLinesOnly) {
  panel.SetTextColor(0x0000FF00);
  panel.WriteTextLine("a");
  panel.SetTextColor(0x000000FF);
  panel.WriteTextLine("b");
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"text 0,0 0000FF00 a @1000", "text 0,14 000000FF b @1000"}));
}

TEST_F(DrawPanelTest, ATextBackgroundFillsEachPiecesExtentBeforeItsGlyphs) {
  DrawPanel::Settings settings;
  settings.text_colour = 0x00FFFFFF;
  settings.text_back_colour = 0x00FF0000;
  DrawPanel backed(surface(), settings, [](std::string_view) {});
  // Glyphs 6 pixels wide, lines 12 high; the empty piece between the two breaks paints
  // nothing.
  backed.WriteTextLine("ab\r\rc");
  for (int i = 0; i < 4; ++i) backed.WriteTextLine("x");  // at 42, 56, 70 and 84
  backed.WriteTextLine("x");                              // at 98, below the panel
  const std::vector<std::string> fills = platform.Only({"fill "});
  EXPECT_EQ(fills, (std::vector<std::string>{
                       "fill 0,0,12,12 00FF0000 @1000", "fill 0,28,6,40 00FF0000 @1000",
                       "fill 0,42,6,54 00FF0000 @1000", "fill 0,56,6,68 00FF0000 @1000",
                       "fill 0,70,6,82 00FF0000 @1000", "fill 0,84,6,88 00FF0000 @1000"}));
  // Each fill comes right before the glyphs it lies behind.
  const auto& log = platform.log.entries;
  const auto first = std::find(log.begin(), log.end(), "fill 0,0,12,12 00FF0000 @1000");
  ASSERT_NE(first, log.end());
  ASSERT_NE(first + 1, log.end());
  EXPECT_EQ(*(first + 1), "text 0,0 00FFFFFF ab @1000");
}

TEST_F(DrawPanelTest, RepaintFillsTheClippedAreaAndKeepsTheTextPosition) {
  panel.WriteTextLine("a");
  platform.log.entries.clear();
  panel.Repaint({-10, 20, 500, 40});
  panel.Repaint({0, 88, 408, 100});  // nothing of it inside the panel
  panel.Repaint({0, 0, 408, 88});
  EXPECT_EQ(platform.log.entries, (std::vector<std::string>{"fill 0,20,408,40 00000000 @1000",
                                                            "fill 0,0,408,88 00000000 @1000"}));
  panel.WriteTextLine("b");
  EXPECT_EQ(Texts().back(), "text 0,14 00000000 b @1000");
}

TEST_F(DrawPanelTest, ASizeChangeResetsTheTextPosition) {
  panel.WriteTextLine("a");
  panel.SizeChanged();
  EXPECT_EQ(panel.TextPos(), (platform::Point{0, 0}));
}

TEST_F(DrawPanelTest, ReadableLinesAreThePiecesThatShowInTheOrderDrawn) {
  struct Case {
    std::vector<std::string> writes;
    std::vector<std::string> readable;
  } cases[] = {
      {{"ab", "cd"}, {"ab", "cd"}},
      {{"ab\r\ncd"}, {"ab", "cd"}},                  // one text, two lines
      {{"ab\r\n", "", "\r\n", "cd"}, {"ab", "cd"}},  // nothing drawn, nothing to read
      {{"1", "2", "3", "4", "5", "6", "7", "8"},     // the eighth starts below the panel
       {"1", "2", "3", "4", "5", "6", "7"}},
  };
  for (const Case& c : cases) {
    panel.Clear();
    surface().announced.clear();
    for (const std::string& text : c.writes) panel.WriteTextLine(text);
    EXPECT_EQ(panel.ReadableLines(), c.readable) << ::testing::PrintToString(c.writes);
    EXPECT_EQ(surface().readable, c.readable) << ::testing::PrintToString(c.writes);
    // Each line is announced once, as it is drawn.
    EXPECT_EQ(surface().announced, c.readable) << ::testing::PrintToString(c.writes);
  }
}

TEST_F(DrawPanelTest, WhatErasesALineTakesItFromTheReadableText) {
  // Lines at y 0-12, 14-26 and 28-40, each 12 pixels wide.
  struct Case {
    const char* what;
    std::function<void(DrawPanel&)> erase;
    std::vector<std::string> readable;
  } cases[] = {
      {"clear", [](DrawPanel& p) { p.Clear(); }, {}},
      {"size change", [](DrawPanel& p) { p.SizeChanged(); }, {}},
      {"whole repaint",
       [](DrawPanel& p) {
         p.Repaint({-5, -5, 500, 500});
       },
       {}},
      {"repaint over the middle line",
       [](DrawPanel& p) {
         p.Repaint({10, 20, 11, 21});
       },
       {"aa", "cc"}},
      {"repaint of the gaps only",
       [](DrawPanel& p) {
         p.Repaint({0, 12, 408, 14});
       },
       {"aa", "bb", "cc"}},
      {"repaint beside the lines",
       [](DrawPanel& p) {
         p.Repaint({12, 0, 408, 88});
       },
       {"aa", "bb", "cc"}},
  };
  for (const Case& c : cases) {
    panel.Clear();
    for (const char* text : {"aa", "bb", "cc"}) panel.WriteTextLine(text);
    const int changes = surface().readable_changes;
    c.erase(panel);
    EXPECT_EQ(surface().readable, c.readable) << c.what;
    // The surface hears of a change only when there is one, and never as news.
    EXPECT_EQ(surface().readable_changes - changes, c.readable.size() == 3 ? 0 : 1) << c.what;
    EXPECT_EQ(surface().announced.size() % 3, 0u) << c.what;
  }
  // Clear on a blank panel changes nothing a reader could notice.
  const int changes = surface().readable_changes;
  panel.Clear();
  panel.Clear();
  EXPECT_EQ(surface().readable_changes, changes + 1);
}

TEST_F(DrawPanelTest, AGoneControlTakesTheFatalPathWithTheRightMessage) {
  surface().exists = false;
  EXPECT_THROW(panel.SetTextColor(0x00FFFFFF), testing::ProgramExit);
  EXPECT_THROW(panel.WriteTextLine("a"), testing::ProgramExit);
  EXPECT_THROW(panel.Clear(), testing::ProgramExit);
  EXPECT_EQ(gone, (std::vector<std::string>{ToGbk(u"指定窗口尚未载入"),
                                            ToGbk(u"指定窗口或窗口组件不存在或尚未载入"),
                                            ToGbk(u"指定窗口或窗口组件不存在或尚未载入")}));
  EXPECT_EQ(Texts().size(), 0u);
}

TEST_F(DrawPanelTest, WriteLineHandsTheTextOverUnchanged) {
  const std::string line = ToGbk(u"评论:万众敬仰\r\n");
  WriteLine(panel, line);
  EXPECT_EQ(line, ToGbk(u"评论:万众敬仰\r\n"));
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"text 0,0 00000000 " + ToGbk(u"评论:万众敬仰") + " @1000"}));
  EXPECT_EQ(panel.TextPos(), (platform::Point{0, 28}));
}

}  // namespace
}  // namespace yaoheng::ui
