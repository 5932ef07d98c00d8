#include "name_box_qt.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace yaoheng::platform::qt {

NameBox::NameBox(QColor text, QColor background, QWidget* parent) : QLineEdit(parent) {
  // The style sheet keeps a one-pixel frame's room (text and layout as with a visible
  // frame), but the frame itself is painted below: a style sheet's 1px border scaled by
  // 1.5 falls between device pixels and shows as two soft rows.
  setStyleSheet(QStringLiteral(
                    "QLineEdit { border: 1px solid transparent; color: %1; background-color: %2; }")
                    .arg(text.name(), background.name()));
}

void NameBox::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  // As many whole device pixels as one pixel of the description rounds to.
  const qreal ratio = devicePixelRatioF();
  const qreal width = std::max<qreal>(1.0, std::round(ratio)) / ratio;
  const QRectF box = rect();
  QPainter painter(this);
  const QBrush ink(Qt::black);
  painter.fillRect(QRectF(box.left(), box.top(), box.width(), width), ink);
  painter.fillRect(QRectF(box.left(), box.bottom() + 1 - width, box.width(), width), ink);
  painter.fillRect(QRectF(box.left(), box.top(), width, box.height()), ink);
  painter.fillRect(QRectF(box.right() + 1 - width, box.top(), width, box.height()), ink);
}

void NameBox::focusInEvent(QFocusEvent* event) {
  // A line edit selects all its text when the focus comes by Tab, Shift+Tab or a
  // shortcut, and the next key would replace the name: it gets a plain focus instead.
  switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: {
      QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
      QLineEdit::focusInEvent(&plain);
      return;
    }
    default:
      QLineEdit::focusInEvent(event);
  }
}

void NameBox::inputMethodEvent(QInputMethodEvent* event) {
  const bool was_composing = composing_;
  QLineEdit::inputMethodEvent(event);
  composing_ = !event->preeditString().isEmpty();
  // A composition cancelled by the input method (Escape) leaves the box as it was. Qt's
  // ibus plugin, though, keeps the cancelled text and commits it at the next change of
  // focus, such as a click on the button; a reset makes it forget the text. (An input
  // method that commits sends the text with the same event.)
  if (was_composing && !composing_ && event->commitString().isEmpty()) {
    QGuiApplication::inputMethod()->reset();
  }
}

}  // namespace yaoheng::platform::qt
