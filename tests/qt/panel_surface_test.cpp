// The panel on the Qt front end: what is written is on the screen when the call returns,
// and an area Qt asks to have repainted becomes plain black.
#include <QPainter>
#include <QTest>

#include "front_end_fixture.h"
#include "qt_convert.h"

namespace yaoheng::qt_test {

constexpr platform::Colour kGreen = 0x0000FF00;
constexpr platform::Colour kWhite = 0x00FFFFFF;
constexpr platform::Colour kRed = 0x000000FF;

class PanelSurfaceTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    shown_ = std::make_unique<ShownWindow>();
    QVERIFY(shown_->Show());
    line_ = shown_->windows.Surface(ui::kPanelId).MeasureText("W").height + 2;
    QVERIFY(line_ > 2);
  }
  void cleanup() { shown_.reset(); }

  // No event is processed between a write and the look at the screen.
  void linesAreOnTheScreenWhenTheCallsReturn() {
    ui::DrawPanel& panel = shown_->shell.panel;
    panel.Clear();
    panel.SetTextColor(kGreen);
    panel.WriteTextLine(Gbk(u"正在计算你的人品...."));
    QImage screen = Panel();
    QVERIFY(InkIn(screen, 0, line_, kGreen) > 20);
    QCOMPARE(LitIn(screen, line_, screen.height()), 0);

    // The next line goes below, in its own colour, over what is already there.
    panel.SetTextColor(kWhite);
    panel.WriteTextLine(Gbk(u"计算完成,你的人品是:7"));
    panel.SetTextColor(kRed);
    panel.WriteTextLine(Gbk(u"正在准备对你进行评论"));
    screen = Panel();
    QVERIFY(InkIn(screen, 0, line_, kGreen) > 20);
    QVERIFY(InkIn(screen, line_, 2 * line_, kWhite) > 20);
    QVERIFY(InkIn(screen, 2 * line_, 3 * line_, kRed) > 20);
    QCOMPARE(InkIn(screen, 0, line_, kRed) + InkIn(screen, 2 * line_, 3 * line_, kGreen), 0);
    QCOMPARE(LitIn(screen, 3 * line_, screen.height()), 0);

    // Clear fills the whole panel at once.
    panel.Clear();
    screen = Panel();
    QCOMPARE(LitIn(screen, 0, screen.height()), 0);
  }

  void lineBeyondTheRightEdgeIsCut() {
    ui::DrawPanel& panel = shown_->shell.panel;
    panel.Clear();
    panel.SetTextColor(kWhite);
    panel.WriteTextLine(std::string(200, 'W'));
    const QImage screen = Panel();
    // The last column is reached, and nothing is carried over to the next line.
    QVERIFY(InkIn(screen.copy(screen.width() - 40, 0, 40, line_), 0, line_, kWhite) > 0);
    QCOMPARE(LitIn(screen, line_, screen.height()), 0);
  }

  // A line looks exactly as QPainter::drawText draws the same text at the same point in
  // the panel's font: the glyphs the panel places itself are the toolkit's own.
  void lineLooksAsTheToolkitDrawsIt_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese") << QStringLiteral(u"正在计算你的人品....");
    QTest::newRow("Chinese with digits") << QStringLiteral(u"计算完成,你的人品是:100");
    QTest::newRow("Latin, trailing spaces") << QStringLiteral(u"Wavy fj ;   ");
    QTest::newRow("a tab") << QStringLiteral(u"a\tb");
    QTest::newRow("other control characters") << QStringLiteral(u"a\x01\x1b\x7f b");
    QTest::newRow("other faces") << QStringLiteral(u"ÀÉü ĀǛ αβγ АЯ ㄅㄆ ①② ♀");
    QTest::newRow("beyond the right edge") << QString(120, QLatin1Char('W'));
  }

  void lineLooksAsTheToolkitDrawsIt() {
    QFETCH(QString, text);
    const std::string gbk = Gbk(text.toStdU16String());
    const QString shown = QString::fromStdU16String(platform::GbkToUtf16(gbk));
    ui::DrawPanel& panel = shown_->shell.panel;
    panel.Clear();
    panel.SetTextColor(kWhite);
    panel.WriteTextLine(gbk);
    const QImage drawn = Panel();

    QWidget* const control = shown_->Control(ui::kPanelId);
    const QFontMetrics metrics(control->font(), control);
    QImage expected(drawn.size(), QImage::Format_RGB32);
    expected.setDotsPerMeterX(qRound(control->logicalDpiX() / 0.0254));
    expected.setDotsPerMeterY(qRound(control->logicalDpiY() / 0.0254));
    expected.fill(Qt::black);
    {
      QPainter painter(&expected);
      painter.setFont(control->font());
      painter.setPen(Qt::white);
      painter.drawText(QPoint(0, metrics.ascent()), shown);
    }
    QVERIFY(LitIn(expected, 0, line_) > 20);
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        if (drawn.pixel(x, y) != expected.pixel(x, y))
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
      }
    }
    // Measured as the toolkit measures it, too: the line's box follows from that width.
    QCOMPARE(shown_->windows.Surface(ui::kPanelId).MeasureText(gbk).width,
             metrics.horizontalAdvance(shown));
  }

  void repaintRequest_data() {
    QTest::addColumn<QRect>("area");
    QTest::newRow("whole panel") << QRect(QPoint(), StoredRect(ui::kPanelId).size());
    QTest::newRow("part of the first line") << QRect(10, 2, 60, 6);
  }

  void repaintRequest() {
    QFETCH(QRect, area);
    ui::DrawPanel& panel = shown_->shell.panel;
    panel.Clear();
    panel.SetTextColor(kGreen);
    panel.WriteTextLine(Gbk(u"正在计算你的人品...."));
    const QImage before = Panel();
    const platform::Point pos = panel.TextPos();
    shown_->shell.repaints.clear();

    shown_->Control(ui::kPanelId)->update(area);
    QTRY_VERIFY(!shown_->shell.repaints.empty());

    // Qt asked for the area; it goes to the shell and becomes black, and only it.
    QRegion asked;
    for (const platform::Rect& r : shown_->shell.repaints) asked += platform::qt::ToQRect(r);
    QVERIFY(asked.contains(area));
    const QImage after = Panel();
    for (int y = 0; y < after.height(); ++y) {
      for (int x = 0; x < after.width(); ++x) {
        const QRgb expected = asked.contains(QPoint(x, y)) ? qRgb(0, 0, 0) : before.pixel(x, y);
        if (after.pixel(x, y) != expected)
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
      }
    }
    if (area.width() < StoredRect(ui::kPanelId).width())
      QVERIFY(InkIn(after, 0, line_, kGreen) > 0);
    QCOMPARE(panel.TextPos(), pos);
  }

 private:
  QImage Panel() const { return ScreenOf(shown_->window(), shown_->Control(ui::kPanelId)); }

  std::unique_ptr<ShownWindow> shown_;
  int line_ = 0;
};

}  // namespace yaoheng::qt_test

QTEST_MAIN(yaoheng::qt_test::PanelSurfaceTest)
#include "panel_surface_test.moc"
