// The Qt front end's single-line name box: a QLineEdit with a plain one-pixel frame that
// stays crisp on a scaled display, and that behaves as a Windows single-line edit box:
// it keeps its caret and selects nothing when the focus arrives by the keyboard, keeps
// its selection, hidden, while the focus is elsewhere, and keeps only the first line of
// a text with line breaks that is pasted or dropped into it; a composition that the
// input method cancels stays cancelled.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>
#include <optional>

namespace yaoheng::platform::qt {

// What a single-line box keeps of `text`, a text just inserted that ends at `caret`
// (the caret moves with it): up to the inserted text's first line feed, and without the
// carriage return right before that line feed; what followed the insertion stays.
// `text` held no line feed before the insertion.
void KeepFirstLine(QString& text, int& caret);

class NameBox final : public QLineEdit {
 public:
  NameBox(QColor text, QColor background, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  bool composing_ = false;  // the box shows text that an input method is composing
  // The selection while the focus is away: where it started and where the caret stood,
  // for a text of this length.
  struct KeptSelection {
    int anchor = 0;
    int caret = 0;
    int length = 0;
  };
  std::optional<KeptSelection> kept_;
};

}  // namespace yaoheng::platform::qt
