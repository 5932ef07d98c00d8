// MainWindow and its four controls as Qt widgets, and the window's keyboard
// pre-translation.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

#include "panel_surface_qt.h"
#include "platform/description.h"
#include "platform/ports.h"

class QKeyEvent;

namespace yaoheng::platform::qt {

class MainWindowWidget;

// The program's icon: its one 72x72 image, compiled in.
QIcon ProgramIcon();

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
  void FocusUnit(UnitId unit, bool backwards) override;
  void RequestClose() override;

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
