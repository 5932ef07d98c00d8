// MainWindow and its four controls as Qt widgets, the drawing surface of a panel, and
// the window's keyboard pre-translation.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/description.h"
#include "platform/ports.h"

class QKeyEvent;
class QPainter;

namespace yaoheng::platform::qt {

// Draws on a panel at once. A Qt widget is painted only inside its paint event, so an
// operation made outside one repaints the panel synchronously over just the operation's
// area and carries the operation out in that paint event. The panel never erases before
// painting and the window's backing store keeps its pixels, so what was drawn earlier
// stays. Any other area in a paint event is one Qt asked for by itself (first show, a
// style change, an update()); it goes to the repaint handler, whose drawing through this
// surface uses the paint event's painter.
class PanelSurface final : public DrawingSurface {
 public:
  using RepaintHandler = std::function<void(const QRect& area)>;

  bool Exists() const override;
  Size ClientSize() const override;
  void FillRect(const Rect& area, Colour colour) override;
  Size MeasureText(std::string_view gbk) override;
  void DrawTextAt(Point at, std::string_view gbk, Colour colour) override;

  // Binds the surface to its widget, with the font made once for all of its text.
  void Attach(QWidget* panel, const QFont& font, RepaintHandler on_repaint);
  // The control is gone: nothing is drawn any more.
  void Detach();
  // The panel's paint event.
  void Paint(QPainter& painter, const QRegion& region);

 private:
  using Operation = std::function<void(QPainter&)>;
  void Perform(const QRect& area, const Operation& operation);

  QPointer<QWidget> widget_;
  QFont font_;
  RepaintHandler on_repaint_;
  QPainter* painter_ = nullptr;         // while a paint event runs
  const Operation* pending_ = nullptr;  // the operation the running repaint is for
  QRect pending_area_;
};

class MainWindowWidget;

class WindowSystemQt final : public WindowSystem {
 public:
  WindowSystemQt();
  ~WindowSystemQt() override;
  WindowSystemQt(const WindowSystemQt&) = delete;
  WindowSystemQt& operator=(const WindowSystemQt&) = delete;

  bool CreateMainWindow(const WindowDescription& description, WindowEvents& events) override;
  void ShowMainWindow() override;
  bool Exists(UnitId unit) const override;
  std::u16string ReadEditText(UnitId edit_box) const override;
  DrawingSurface& Surface(UnitId panel) override;
  void DestroyAll() override;

  // The top-level widget while MainWindow exists, else nullptr.
  QWidget* window() const;
  // The widget of a control while MainWindow exists, else nullptr.
  QWidget* Control(UnitId unit) const;

 private:
  friend class MainWindowWidget;

  // Counts the calls into the shell in progress, so that no widget is deleted while one
  // of its own event handlers is still on the stack.
  class ShellCall {
   public:
    explicit ShellCall(WindowSystemQt& owner) : owner_(owner) { ++owner_.shell_calls_; }
    ~ShellCall() { --owner_.shell_calls_; }
    ShellCall(const ShellCall&) = delete;
    ShellCall& operator=(const ShellCall&) = delete;

   private:
    WindowSystemQt& owner_;
  };

  // Sees every key press of the application before the widget it is addressed to.
  class KeyFilter final : public QObject {
   public:
    explicit KeyFilter(WindowSystemQt& owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    WindowSystemQt& owner_;
  };

  bool CreateControl(const ControlDescription& control, QWidget* parent);
  // The window's pre-translation of a key press; true when it is consumed.
  bool PreTranslateKey(QWidget* receiver, const QKeyEvent& key);
  // MainWindow has been closed: from here on it counts as destroyed.
  void OnWindowClosed();
  UnitId UnitOf(const QWidget* widget) const;
  // Deletes the widgets unless an event handler of theirs is still running; then the
  // hidden window stays until the process ends.
  void DeleteWindowWhenSafe();

  WindowEvents* events_ = nullptr;
  KeyFilter key_filter_;
  QPointer<MainWindowWidget> window_;
  UnitId window_unit_ = 0;
  bool destroyed_ = false;
  int shell_calls_ = 0;
  std::map<UnitId, QPointer<QWidget>> controls_;
  // By panel unit; a std::map so the references handed out stay valid.
  std::map<UnitId, PanelSurface> surfaces_;
};

}  // namespace yaoheng::platform::qt
