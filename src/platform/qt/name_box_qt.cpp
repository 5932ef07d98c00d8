#include "name_box_qt.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace yaoheng::platform::qt {
namespace {

// A line edit takes a pasted or dropped text whole, line breaks included, and shows them
// as spaces. Every change of the text passes here before it stands.
class FirstLineOnly final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    KeepFirstLine(input, pos);
    return Acceptable;
  }
};

}  // namespace

void KeepFirstLine(QString& text, int& caret) {
  const qsizetype line_feed = text.indexOf(u'\n');
  if (line_feed < 0) return;
  qsizetype cut = line_feed;
  if (cut > 0 && text[cut - 1] == u'\r') --cut;
  // The line feed came with the inserted text, which ends at the caret.
  const qsizetype rest = std::max<qsizetype>(caret, line_feed + 1);
  text = text.left(cut) + text.mid(rest);
  caret = static_cast<int>(cut);
}

NameBox::NameBox(QColor text, QColor background, QWidget* parent) : QLineEdit(parent) {
  // No frame of the style's: the text keeps a one-pixel frame's room all round, and the
  // frame itself is painted below, whole device pixels on a scaled display. (A style
  // sheet's 1px border gives the same layout and look, and Qt's style sheet machinery
  // costs about 0.4 MB of memory.)
  setFrame(false);
  setTextMargins(1, 1, 1, 1);
  QPalette colours = palette();
  colours.setColor(QPalette::Text, text);
  colours.setColor(QPalette::Base, background);
  setPalette(colours);
  setValidator(new FirstLineOnly(this));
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
      break;
    }
    default:
      QLineEdit::focusInEvent(event);
  }
  // The selection comes back with the focus (a click then places the caret as usual).
  if (kept_.has_value() && text().size() == kept_->length && !hasSelectedText()) {
    setSelection(kept_->anchor, kept_->caret - kept_->anchor);
  }
  kept_.reset();
}

void NameBox::focusOutEvent(QFocusEvent* event) {
  // An edit box keeps its selection while the focus is elsewhere and does not show it;
  // a line edit drops it when the focus leaves by Tab or a click, and shows it while its
  // window is not active. A menu of the box's own keeps it in place (its commands act
  // on it).
  if (event->reason() != Qt::PopupFocusReason && hasSelectedText()) {
    const int caret = cursorPosition();
    const int start = selectionStart();
    const int anchor = caret == start ? start + selectionLength() : start;
    kept_ = KeptSelection{anchor, caret, static_cast<int>(text().size())};
    deselect();
  }
  QLineEdit::focusOutEvent(event);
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
