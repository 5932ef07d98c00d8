// The panel reader of the end-to-end tests and of `make run` over every comment the
// program can end a run with: each run's lines drawn by Qt's own text rasteriser (the
// platform's default font, anti-aliased, on black, one pitch apart as the panel writes
// them) must read as the run, and must not read as the run with another comment colour.
#include "harness/panel_reading.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "harness/expected_run.h"
#include "ui/main_window.h"

namespace yaoheng::e2e {
namespace {

Image DrawRun(const ExpectedRun& run) {
  const platform::ControlDescription& panel =
      *ui::FindControl(ui::MainWindowDescription(), ui::kPanelId);
  QImage canvas(panel.width, panel.height, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  {
    QPainter painter(&canvas);
    const QFont font = QGuiApplication::font();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
      if (run.lines[i] == kNoLine) continue;
      const Rgb colour = FromColourRef(run.lines[i]);
      painter.setPen(QColor(colour.r, colour.g, colour.b));
      const int top = static_cast<int>(i) * (metrics.height() + 2);
      painter.drawText(QPoint(0, top + metrics.ascent()), QString::fromStdString(run.texts[i]));
    }
  }
  Image image(canvas.width(), canvas.height());
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const QRgb p = canvas.pixel(x, y);
      image.Set(x, y,
                {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
                 static_cast<std::uint8_t>(qBlue(p))});
    }
  }
  return image;
}

struct NamedRun {
  std::string name;  // UTF-8
  ExpectedRun run;
};

// The names people try first, and for every comment the first name "n0", "n1", ... that
// ends with it (each comment has a colour of its own).
std::vector<NamedRun> Runs() {
  std::vector<NamedRun> runs;
  for (const char* name : {"abc", "张三", "李四", "ggg", "曜衡匣", ""}) {
    runs.push_back({name, ExpectRun(NameBytes(name))});
  }
  std::map<std::uint32_t, bool> seen;
  for (int i = 0; seen.size() < 20 && i < 100000; ++i) {
    const std::string name = "n" + std::to_string(i);
    ExpectedRun run = ExpectRun(name);
    if (seen.emplace(run.comment_colour, true).second) runs.push_back({name, std::move(run)});
  }
  EXPECT_EQ(seen.size(), 20u) << "comment colours found";
  return runs;
}

// The comment colour nearest to `colour` among the others: the hardest one to tell apart.
std::uint32_t NearestOther(std::uint32_t colour, const std::vector<NamedRun>& runs) {
  std::uint32_t nearest = 0;
  double best = 1e9;
  const Rgb a = FromColourRef(colour);
  for (const NamedRun& other : runs) {
    if (other.run.comment_colour == colour) continue;
    const Rgb b = FromColourRef(other.run.comment_colour);
    const double d = std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
    if (d < best) best = d, nearest = other.run.comment_colour;
  }
  return nearest;
}

TEST(PanelReadingTest, EveryRunReadsAsItselfAndNotWithAnotherCommentColour) {
  int argc = 1;
  char arg0[] = "panel_reading_test";
  char* argv[] = {arg0, nullptr};
  const QGuiApplication app(argc, argv);
  const std::vector<NamedRun> runs = Runs();
  for (const NamedRun& named : runs) {
    SCOPED_TRACE("name \"" + named.name + "\", comment colour " +
                 ColourRefText(named.run.comment_colour));
    const Image panel = DrawRun(named.run);
    const PanelReading right = ReadLines(panel, named.run.lines);
    EXPECT_TRUE(right.matches) << right.Describe() << DescribeSeenLines(SeeLines(panel));

    std::vector<std::uint32_t> wrong = named.run.lines;
    const std::uint32_t other = NearestOther(named.run.comment_colour, runs);
    for (std::uint32_t& line : wrong) {
      if (line == named.run.comment_colour) line = other;
    }
    const PanelReading misread = ReadLines(panel, wrong);
    EXPECT_FALSE(misread.matches) << "read as " << ColourRefText(other) << "\n"
                                  << misread.Describe();
  }
}

}  // namespace
}  // namespace yaoheng::e2e
