// The Qt front end's single-line name box: a QLineEdit with a plain one-pixel frame that
// stays crisp on a scaled display, and that keeps its caret and selects nothing when the
// focus arrives by the keyboard, as a Windows edit box does; a composition that the input
// method cancels stays cancelled.
#pragma once

#include <QColor>
#include <QLineEdit>

namespace yaoheng::platform::qt {

class NameBox final : public QLineEdit {
 public:
  NameBox(QColor text, QColor background, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  bool composing_ = false;  // the box shows text that an input method is composing
};

}  // namespace yaoheng::platform::qt
