// The Qt front end's MainWindow on the offscreen platform, with a stand-in for the shell:
// key verdicts and the first focus come from the window's own rules, a repaint request
// goes to a real DrawPanel as the shell sends it, and clicks, repaint requests and
// destructions are recorded.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/ports.h"
#include "ui/draw_panel.h"
#include "ui/main_window.h"
#include "window_system_qt.h"

namespace yaoheng::qt_test {

using platform::UnitId;

inline ui::DrawPanel::Settings PanelSettings() {
  return ui::DrawPanel::Settings::Of(*ui::FindControl(ui::MainWindowDescription(), ui::kPanelId));
}

// A control's rectangle in the client area, as the stored description places it.
inline QRect StoredRect(UnitId unit) {
  const platform::ControlDescription& c = *ui::FindControl(ui::MainWindowDescription(), unit);
  return QRect(c.left, c.top, c.width, c.height);
}

class ShellStandIn final : public platform::WindowEvents {
 public:
  explicit ShellStandIn(platform::WindowSystem& windows)
      : panel(windows.Surface(ui::kPanelId), PanelSettings(),
              [this](std::string_view) { ++gone_reports; }) {}

  void RaiseEvent(UnitId unit, platform::EventKind) override { clicks.push_back(unit); }
  platform::KeyVerdict PreTranslateKey(UnitId focused, platform::Key key,
                                       platform::Modifiers modifiers) override {
    return ui::PreTranslateKey(ui::MainWindowDescription(), focused, key, modifiers);
  }
  UnitId FirstFocus() const override { return first_focus; }
  void PanelRepaint(UnitId, const platform::Rect& area) override {
    repaints.push_back(area);
    panel.Repaint(area);
  }
  void PanelResized(UnitId) override { panel.SizeChanged(); }
  void WindowDestroyed(UnitId window) override { destroyed.push_back(window); }

  ui::DrawPanel panel;
  UnitId first_focus = ui::FocusOrder(ui::MainWindowDescription()).front();
  std::vector<UnitId> clicks;
  std::vector<platform::Rect> repaints;
  std::vector<UnitId> destroyed;
  int gone_reports = 0;
};

// MainWindow built from the stored description (or a test's variant of it), shown and
// active.
struct ShownWindow {
  platform::qt::WindowSystemQt windows;
  ShellStandIn shell{windows};

  bool Show(const platform::WindowDescription& description = ui::MainWindowDescription()) {
    if (!windows.CreateMainWindow(description, shell)) return false;
    windows.ShowMainWindow();
    return QTest::qWaitForWindowActive(windows.window());
  }
  QWidget* window() const { return windows.window(); }
  QWidget* Control(UnitId unit) const { return windows.Control(unit); }
  UnitId Focused() const {
    for (UnitId unit : {ui::kEditBoxId, ui::kLabelId, ui::kPanelId, ui::kButtonId}) {
      if (Control(unit) != nullptr && Control(unit)->hasFocus()) return unit;
    }
    return 0;
  }
};

// What the screen shows of the window's client area: the pixels flushed from its backing
// store, without painting anything anew (QWidget::grab would repaint).
inline QImage Screen(QWidget* window) {
  return window->screen()
      ->grabWindow(window->winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The pixels of one control, as the screen shows them.
inline QImage ScreenOf(QWidget* window, QWidget* control) {
  return Screen(window).copy(control->geometry());
}

inline std::string Gbk(std::u16string_view text) { return platform::Utf16ToGbk(text); }

// A pixel of text drawn in `colour` (0x00BBGGRR) on black: the colour scaled by the
// glyph's coverage, at least one half of it.
inline bool IsInk(QRgb pixel, platform::Colour colour) {
  const int want[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                       static_cast<int>((colour >> 16) & 0xFF)};
  const int got[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
  const int want_sum = want[0] + want[1] + want[2];
  if (want_sum == 0) return false;
  const double coverage = (got[0] + got[1] + got[2]) / static_cast<double>(want_sum);
  if (coverage < 0.5) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(got[i] - want[i] * coverage) > 24) return false;
  }
  return true;
}

// Pixels of the rows [top, bottom) of an image that are ink of `colour`.
inline int InkIn(const QImage& image, int top, int bottom, platform::Colour colour) {
  int count = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
    for (int x = 0; x < image.width(); ++x) count += IsInk(image.pixel(x, y), colour) ? 1 : 0;
  }
  return count;
}

// Pixels of the rows [top, bottom) that are not black.
inline int LitIn(const QImage& image, int top, int bottom) {
  int count = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
  }
  return count;
}

}  // namespace yaoheng::qt_test
