// MainWindow as the Qt front end builds it: frame, place, controls, fonts, first paint,
// focus, the key table, clicks and closing.
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "front_end_fixture.h"
#include "support/key_cases.h"

namespace yaoheng::qt_test {

// The Qt key of a key of the table.
int QtKeyOf(platform::Key key) {
  switch (key) {
    case platform::Key::kTab:
      return Qt::Key_Tab;
    case platform::Key::kEscape:
      return Qt::Key_Escape;
    case platform::Key::kEnter:
      return Qt::Key_Return;
    case platform::Key::kF1:
      return Qt::Key_F1;
    case platform::Key::kSpace:
      return Qt::Key_Space;
    case platform::Key::kOther:
      break;
  }
  return Qt::Key_F2;  // a key that types nothing
}

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    shown_ = std::make_unique<ShownWindow>();
    QVERIFY(shown_->Show());
  }
  void cleanup() { shown_.reset(); }

  void frameSizeAndPlace() {
    QWidget* window = shown_->window();
    QCOMPARE(window->windowTitle(), QStringLiteral("曜衡匣"));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->minimumSize(), window->maximumSize());  // no resizing by the edges
    QVERIFY(window->windowIcon().availableSizes().contains(QSize(72, 72)));

    // Where the platform tells its frame the outer size is kept, else the client area
    // gets what the nominal frame leaves: the panel spans its width and reaches its bottom.
    const platform::WindowDescription& stored = ui::MainWindowDescription();
    const QMargins frame = window->windowHandle()->frameMargins();
    const QRect outer = window->frameGeometry();
    if (frame.isNull()) {
      const QRect panel = StoredRect(ui::kPanelId);
      QCOMPARE(window->size(), QSize(panel.x() + panel.width(), panel.y() + panel.height()));
    } else {
      QCOMPARE(outer.size(), QSize(stored.outer_width, stored.outer_height));
      QCOMPARE(window->size(), outer.size().shrunkBy(frame));
    }
    const QRect display = window->screen()->geometry();
    QCOMPARE(outer.topLeft(), QPoint((display.width() - outer.width()) / 2,
                                     (display.height() - outer.height()) / 2));
  }

  // A title bar or the window system may ask for these states whatever the window's
  // flags say; the window goes back to normal at its fixed size and place.
  void maximisedAndFullScreenAreRefused_data() {
    QTest::addColumn<int>("requested");
    QTest::newRow("maximised") << int(Qt::WindowMaximized);
    QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    QTest::newRow("both") << int(Qt::WindowMaximized | Qt::WindowFullScreen);
  }
  void maximisedAndFullScreenAreRefused() {
    QFETCH(int, requested);
    QWidget* window = shown_->window();
    QWindow* handle = window->windowHandle();
    const QRect outer = window->frameGeometry();
    const QSize client = window->size();
    // As a decoration asks: on the window, not through the widget.
    handle->setWindowStates(Qt::WindowStates(requested));
    QTRY_COMPARE(handle->windowStates(), Qt::WindowStates(Qt::WindowNoState));
    QTRY_COMPARE(window->size(), client);
    QCOMPARE(window->frameGeometry(), outer);
    QCOMPARE(window->windowState(), Qt::WindowStates(Qt::WindowNoState));
    QVERIFY(window->isVisible());
    QVERIFY(shown_->shell.destroyed.empty());
  }

  void controlsAtTheirRectanglesWithTheirFonts() {
    for (const platform::ControlDescription& control : ui::MainWindowDescription().controls) {
      QWidget* widget = shown_->Control(control.id);
      QVERIFY(widget != nullptr);
      QVERIFY(widget->isVisible());
      QCOMPARE(widget->geometry(), StoredRect(control.id));
      QVERIFY(shown_->window()->rect().contains(widget->geometry()));
    }
    for (UnitId unit : {ui::kEditBoxId, ui::kLabelId}) {
      const QFont font = shown_->Control(unit)->font();
      QCOMPARE(font.pixelSize(), 14);
      QCOMPARE(font.weight(), QFont::Bold);
      QCOMPARE(font.family(), QApplication::font().family());
    }
    QCOMPARE(shown_->Control(ui::kButtonId)->font(), QApplication::font());
    // The panel measures in the application's default font.
    QCOMPARE(shown_->windows.Surface(ui::kPanelId).MeasureText("W").height,
             QFontMetrics(QApplication::font()).height());
    auto* button = qobject_cast<QPushButton*>(shown_->Control(ui::kButtonId));
    QVERIFY(button != nullptr && !button->autoDefault() && !button->isDefault());
    QCOMPARE(button->text(), QStringLiteral("计算"));
  }

  void firstPaintSilverWindowWhiteBoxBlackPanel() {
    QWidget* window = shown_->window();
    const QImage screen = Screen(window);
    const QRgb silver = qRgb(0xC0, 0xC0, 0xC0);
    QCOMPARE(screen.pixel(2, 2), silver);
    // The label paints only its glyphs: its top rows, above the centred text, are the
    // window's silver.
    const QRect label = shown_->Control(ui::kLabelId)->geometry();
    for (int x = label.left(); x <= label.right(); ++x) {
      for (int y = label.top(); y < label.top() + 5; ++y) QCOMPARE(screen.pixel(x, y), silver);
    }
    const QRect edit = shown_->Control(ui::kEditBoxId)->geometry();
    QCOMPARE(screen.pixel(edit.right() - 4, edit.center().y()), qRgb(255, 255, 255));
    // The first paint of the panel is a repaint request, answered with plain black.
    QVERIFY(!shown_->shell.repaints.empty());
    const QImage panel = ScreenOf(window, shown_->Control(ui::kPanelId));
    QCOMPARE(LitIn(panel, 0, panel.height()), 0);
  }

  void aCaptionWiderThanTheLabelShowsWholeOverTheSilver() {
    // The label covers x 16 to 56 and y 14 to 46; the name box moves out of the way.
    platform::WindowDescription description = ui::MainWindowDescription();
    for (platform::ControlDescription& control : description.controls) {
      if (control.id == ui::kLabelId) control.caption = u"名称名称名称名称:";
      if (control.id == ui::kEditBoxId) control.left = 250, control.width = 140;
    }
    shown_ = std::make_unique<ShownWindow>();
    QVERIFY(shown_->Show(description));
    const QImage screen = Screen(shown_->window());
    int ink = 0;
    int other = 0;
    for (int y = 14; y < 46; ++y) {
      for (int x = 60; x < 240; ++x) {
        const QRgb pixel = screen.pixel(x, y);
        const bool grey = qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
        if (grey && qRed(pixel) < 0x80) ++ink;
        if (!grey) ++other;  // neither silver nor black text smoothed onto it
      }
    }
    QVERIFY2(ink > 50, "the caption is cut at the label's edge");
    QCOMPARE(other, 0);
  }

  void focusStartsInTheNameBox() {
    QCOMPARE(shown_->Focused(), ui::kEditBoxId);
    auto* edit = qobject_cast<QLineEdit*>(shown_->Control(ui::kEditBoxId));
    QCOMPARE(edit->cursorPosition(), 0);
    QVERIFY(!edit->hasSelectedText());
  }

  void focusStartsWhereTheShellSays() {
    // Not the control Qt would pick by itself.
    shown_ = std::make_unique<ShownWindow>();
    shown_->shell.first_focus = ui::kButtonId;
    QVERIFY(shown_->Show());
    QCOMPARE(shown_->Focused(), ui::kButtonId);
  }

  void keys_data() {
    QTest::addColumn<uint>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<uint>("focus");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<bool>("closed");
    const uint edit = ui::kEditBoxId;
    const uint button = ui::kButtonId;
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    // The key table's cases, as Qt's keys.
    for (const testing::KeyCase& c : testing::KeyTableCases()) {
      int qt_modifiers = Qt::NoModifier;
      if (c.modifiers.shift) qt_modifiers |= Qt::ShiftModifier;
      if (c.modifiers.ctrl) qt_modifiers |= Qt::ControlModifier;
      if (c.modifiers.alt) qt_modifiers |= Qt::AltModifier;
      QTest::newRow(c.name) << uint(c.focused) << QtKeyOf(c.key) << qt_modifiers
                            << uint(c.FocusAfter()) << c.Clicks() << (c.FocusAfter() == 0);
    }
    // Qt's own ways of sending them, and keys a Qt control would take that these do not.
    QTest::newRow("Backtab from the button")
        << button << int(Qt::Key_Backtab) << shift << edit << false << false;
    QTest::newRow("keypad Enter on the button")
        << button << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << button << false << false;
    QTest::newRow("space in the box")
        << edit << int(Qt::Key_Space) << none << edit << false << false;
    QTest::newRow("Left on the button")
        << button << int(Qt::Key_Left) << none << button << false << false;
    QTest::newRow("Right on the button")
        << button << int(Qt::Key_Right) << none << button << false << false;
    QTest::newRow("Up on the button")
        << button << int(Qt::Key_Up) << none << button << false << false;
    QTest::newRow("Down on the button")
        << button << int(Qt::Key_Down) << none << button << false << false;
    QTest::newRow("Up in the box") << edit << int(Qt::Key_Up) << none << edit << false << false;
    QTest::newRow("Down in the box") << edit << int(Qt::Key_Down) << none << edit << false << false;
  }

  void keys() {
    QFETCH(uint, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(uint, focus);
    QFETCH(bool, clicked);
    QFETCH(bool, closed);
    shown_->Control(start)->setFocus(Qt::OtherFocusReason);
    QCOMPARE(shown_->Focused(), start);
    QWindow* window = shown_->window()->windowHandle();

    QTest::keyClick(window, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(shown_->shell.clicks,
             clicked ? std::vector<UnitId>{ui::kButtonId} : std::vector<UnitId>{});
    if (closed) {
      QCOMPARE(shown_->shell.destroyed, std::vector<UnitId>{ui::kMainWindowId});
      QVERIFY(!shown_->windows.Exists(ui::kMainWindowId));
      QVERIFY(!shown_->windows.Exists(ui::kPanelId));
      QVERIFY(!shown_->windows.Surface(ui::kPanelId).Exists());
      QVERIFY(!window->isVisible());
    } else {
      QVERIFY(shown_->shell.destroyed.empty());
      QCOMPARE(shown_->Focused(), focus);
    }
  }

  void keysOfAnotherWindowAreNotTheMainWindows() {
    // Such as the error box shown over the main window.
    QLineEdit other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.setFocus(Qt::OtherFocusReason);
    QVERIFY(other.hasFocus());

    QTest::keyClick(other.windowHandle(), Qt::Key_Escape);

    QVERIFY(shown_->shell.destroyed.empty());
    QVERIFY(shown_->windows.Exists(ui::kMainWindowId));
    QVERIFY(other.isVisible());
  }

  void tabIntoTheBoxKeepsTheCaretAndTheSelection() {
    auto* edit = qobject_cast<QLineEdit*>(shown_->Control(ui::kEditBoxId));
    QTest::keyClicks(edit, QStringLiteral("abc"));
    edit->setCursorPosition(1);
    QWindow* window = shown_->window()->windowHandle();
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
      QTest::keyClick(window, Qt::Key_Tab, modifier);
      QCOMPARE(shown_->Focused(), ui::kButtonId);
      QTest::keyClick(window, Qt::Key_Tab, modifier);
      QCOMPARE(shown_->Focused(), ui::kEditBoxId);
      QCOMPARE(edit->cursorPosition(), 1);
      QVERIFY(!edit->hasSelectedText());
    }
    // A selection made with the keys is hidden while the focus is away, and comes back
    // with it: the next key typed replaces it.
    const QRgb highlight = edit->palette().color(QPalette::Highlight).rgb();
    const auto highlighted = [&] {
      const QImage box = ScreenOf(shown_->window(), edit);
      int n = 0;
      for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) n += box.pixel(x, y) == highlight ? 1 : 0;
      }
      return n;
    };
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
      edit->clear();
      QTest::keyClicks(edit, QStringLiteral("abcdef"));
      QTest::keyClick(window, Qt::Key_Left);
      QTest::keyClick(window, Qt::Key_Left);
      QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier);
      QCOMPARE(edit->selectedText(), QStringLiteral("d"));
      const int shown = highlighted();
      QVERIFY2(shown > 50, qPrintable(QString::number(shown)));
      QTest::keyClick(window, Qt::Key_Tab, modifier);
      QCOMPARE(shown_->Focused(), ui::kButtonId);
      QCOMPARE(highlighted(), 0);
      QTest::keyClick(window, Qt::Key_Tab, modifier);
      QCOMPARE(shown_->Focused(), ui::kEditBoxId);
      QCOMPARE(highlighted(), shown);
      QTest::keyClicks(edit, QStringLiteral("X"));
      QCOMPARE(edit->text(), QStringLiteral("abcXef"));
    }
  }

  // Inside its frame the name box shows its text as a line edit with a one-pixel border
  // of its own would: same place, same colours.
  void nameBoxTextSitsAsInsideAOnePixelBorder() {
    auto* edit = qobject_cast<QLineEdit*>(shown_->Control(ui::kEditBoxId));
    const QString text = QStringLiteral("Wj\u540d_|");
    edit->insert(text);
    // The focus elsewhere: no caret in either.
    QTest::keyClick(shown_->window()->windowHandle(), Qt::Key_Tab);
    QCOMPARE(shown_->Focused(), ui::kButtonId);
    QLineEdit bordered;
    bordered.setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid transparent; color: black; background-color: white; }"));
    bordered.setFont(edit->font());
    bordered.setAlignment(edit->alignment());
    bordered.setText(text);
    bordered.setCursorPosition(0);
    bordered.resize(edit->size());
    const QRect inside = edit->rect().marginsRemoved(QMargins(1, 1, 1, 1));
    const QImage shown = edit->grab().toImage().copy(inside);
    const QImage expected = bordered.grab().toImage().copy(inside);
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
  }

  void clicks_data() {
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("target");
    QTest::addColumn<uint>("focus");
    QTest::addColumn<bool>("clicked");
    QTest::newRow("panel, box focused")
        << uint(ui::kEditBoxId) << uint(ui::kPanelId) << uint(ui::kEditBoxId) << false;
    QTest::newRow("label, box focused")
        << uint(ui::kEditBoxId) << uint(ui::kLabelId) << uint(ui::kEditBoxId) << false;
    QTest::newRow("panel, button focused")
        << uint(ui::kButtonId) << uint(ui::kPanelId) << uint(ui::kButtonId) << false;
    QTest::newRow("window background") << uint(ui::kButtonId) << 0u << uint(ui::kButtonId) << false;
    QTest::newRow("button") << uint(ui::kEditBoxId) << uint(ui::kButtonId) << uint(ui::kButtonId)
                            << true;
  }

  void clicks() {
    QFETCH(uint, start);
    QFETCH(uint, target);
    QFETCH(uint, focus);
    QFETCH(bool, clicked);
    shown_->Control(start)->setFocus(Qt::OtherFocusReason);
    QWidget* window = shown_->window();
    // The window's own background: left of the button, under the label.
    const QPoint at = target == 0 ? QPoint(3, 70) : shown_->Control(target)->geometry().center();

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);

    QCOMPARE(shown_->Focused(), focus);
    QCOMPARE(shown_->shell.clicks,
             clicked ? std::vector<UnitId>{ui::kButtonId} : std::vector<UnitId>{});
  }

  void focusAndPanelSurviveAnotherWindowsActivation() {
    // Desktop themes often dim an inactive window's colours; Qt repaints a window whose
    // palette differs between active and inactive on every change of activation.
    const QPalette theme = QApplication::palette();
    QPalette dimmed = theme;
    dimmed.setColor(QPalette::Inactive, QPalette::Window, QColor(0x80, 0x80, 0x80));
    dimmed.setColor(QPalette::Inactive, QPalette::Button, QColor(0x90, 0x90, 0x90));
    QApplication::setPalette(dimmed);
    const auto restore = qScopeGuard([&theme] { QApplication::setPalette(theme); });
    shown_ = std::make_unique<ShownWindow>();
    QVERIFY(shown_->Show());

    QTest::keyClick(shown_->window()->windowHandle(), Qt::Key_Tab);
    QCOMPARE(shown_->Focused(), ui::kButtonId);
    ui::DrawPanel& panel = shown_->shell.panel;
    panel.Clear();
    panel.SetTextColor(0x0000FF00);
    panel.WriteTextLine(Gbk(u"正在计算你的人品...."));
    QWidget* panel_widget = shown_->Control(ui::kPanelId);
    const QImage before = ScreenOf(shown_->window(), panel_widget);
    QVERIFY(InkIn(before, 0, before.height(), 0x0000FF00) > 0);
    const std::size_t repaints = shown_->shell.repaints.size();

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!shown_->window()->isActiveWindow());
    shown_->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown_->window()));
    QTest::qWait(50);  // let any repaint that activation asks for happen

    QCOMPARE(shown_->Focused(), ui::kButtonId);
    QCOMPARE(shown_->shell.repaints.size(), repaints);
    QCOMPARE(ScreenOf(shown_->window(), panel_widget), before);
  }

  void typedAndComposedTextIsReadAsUtf16() {
    QLineEdit* edit = qobject_cast<QLineEdit*>(shown_->Control(ui::kEditBoxId));
    QTest::keyClicks(edit, QStringLiteral("ab"));
    // What an input method hands over when a composition is committed.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("曜衡"));
    QApplication::sendEvent(edit, &commit);
    QCOMPARE(shown_->windows.ReadEditText(ui::kEditBoxId), std::u16string(u"ab曜衡"));
    QVERIFY(edit->testAttribute(Qt::WA_InputMethodEnabled));
    // A pasted name longer than Qt's usual limit for a line edit stays whole.
    edit->insert(QString(100000, QLatin1Char('x')));
    QCOMPARE(shown_->windows.ReadEditText(ui::kEditBoxId).size(), std::size_t{100004});
  }

  void closeRequestDestroysTheWindowOnce() {
    QWidget* window = shown_->window();
    window->close();  // what the close box and the window manager's close command do
    QCOMPARE(shown_->shell.destroyed, std::vector<UnitId>{ui::kMainWindowId});
    QVERIFY(!shown_->windows.Exists(ui::kMainWindowId));
    QVERIFY(!shown_->windows.Exists(ui::kEditBoxId));
    QVERIFY(shown_->windows.window() == nullptr);
    QVERIFY(shown_->windows.ReadEditText(ui::kEditBoxId).empty());
    // Destroying what is left tells the shell nothing more.
    shown_->windows.DestroyAll();
    QCOMPARE(shown_->shell.destroyed.size(), std::size_t{1});
  }

 private:
  std::unique_ptr<ShownWindow> shown_;
};

}  // namespace yaoheng::qt_test

QTEST_MAIN(yaoheng::qt_test::MainWindowTest)
#include "main_window_test.moc"
