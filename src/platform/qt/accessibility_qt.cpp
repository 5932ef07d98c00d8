#include "accessibility_qt.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <map>
#include <vector>

namespace yaoheng::platform::qt {
namespace {

QStringList LinesOf(const QString& text) {
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// One line of the panel as an object of its own: a notification that shows when the
// line is drawn. Qt 6.4 has no announcement event, a reader does not speak text inserted
// into a control that does not have the focus, and Orca speaks a notification that
// shows, wherever the focus is. One object per line, so that a reader that looks late
// still finds each line's own text.
class LineNotice final : public QAccessibleInterface {
 public:
  LineNotice(QWidget* panel, QString line) : panel_(panel), line_(std::move(line)) {}

  bool isValid() const override { return !panel_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    QAccessibleInterface* up = parent();
    return up != nullptr ? up->window() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return panel_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(panel_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? line_ : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    QAccessibleInterface* up = parent();
    return up != nullptr ? up->rect() : QRect();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    return state;
  }

 private:
  QPointer<QWidget> panel_;
  QString line_;
};

// The panel: read-only multi-line text, its lines as notices below it.
class ReadablePanel final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  ReadablePanel(QWidget* panel, const PanelSurface& surface)
      : QAccessibleWidget(panel, QAccessible::EditableText), surface_(surface) {
    for (const QString& line : LinesOf(surface_.ReadableText())) AddNotice(line);
  }
  ~ReadablePanel() override {
    for (const QAccessible::Id id : notices_) QAccessible::deleteAccessibleInterface(id);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return surface_.ReadableText();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return static_cast<int>(notices_.size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    return QAccessible::accessibleInterface(notices_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < notices_.size(); ++i) {
      if (QAccessible::accessibleInterface(notices_[i]) == child) return static_cast<int>(i);
    }
    return -1;
  }

  // The text, as Qt's text interface asks for it.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    return surface_.ReadableText().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(surface_.ReadableText().size()); }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return QString();
  }

  // The lines changed: tell the reader, and announce each new one.
  void Changed(const QString& before, const QStringList& added) {
    QWidget* panel = widget();
    if (added.isEmpty()) {
      // Lines went: the text is replaced, and so are the notices, without a word.
      while (!notices_.empty()) {
        QAccessibleEvent gone(child(childCount() - 1), QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&gone);
        QAccessible::deleteAccessibleInterface(notices_.back());
        notices_.pop_back();
      }
      if (!before.isEmpty()) {
        QAccessibleTextRemoveEvent removed(panel, 0, before);
        QAccessible::updateAccessibility(&removed);
      }
      const QString& now = surface_.ReadableText();
      if (!now.isEmpty()) {
        QAccessibleTextInsertEvent inserted(panel, 0, now);
        QAccessible::updateAccessibility(&inserted);
        for (const QString& line : LinesOf(now)) AddNotice(line);
      }
      return;
    }
    // An interface made just now already has notices for every line.
    const std::size_t first = static_cast<std::size_t>(LinesOf(surface_.ReadableText()).size()) -
                              static_cast<std::size_t>(added.size());
    int position = static_cast<int>(before.size());
    for (qsizetype i = 0; i < added.size(); ++i) {
      const QString& line = added[i];
      const QString inserted = position == 0 ? line : QLatin1Char('\n') + line;
      QAccessibleTextInsertEvent event(panel, position, inserted);
      QAccessible::updateAccessibility(&event);
      position += static_cast<int>(inserted.size());
      const std::size_t index = first + static_cast<std::size_t>(i);
      QAccessibleInterface* notice = index < notices_.size()
                                         ? QAccessible::accessibleInterface(notices_[index])
                                         : AddNotice(line);
      QAccessibleEvent created(notice, QAccessible::ObjectCreated);
      QAccessible::updateAccessibility(&created);
      QAccessibleEvent shown(notice, QAccessible::ObjectShow);
      QAccessible::updateAccessibility(&shown);
    }
  }

 private:
  QAccessibleInterface* AddNotice(const QString& line) {
    auto* notice = new LineNotice(widget(), line);
    notices_.push_back(QAccessible::registerAccessibleInterface(notice));
    return notice;
  }

  const PanelSurface& surface_;
  std::vector<QAccessible::Id> notices_;
};

enum class Kind { kFrame, kReadableText };
struct Exposed {
  Kind kind;
  const PanelSurface* surface;
};

// The widgets this file gives interfaces of their own; an entry goes with its widget.
std::map<const QObject*, Exposed>& Registry() {
  static std::map<const QObject*, Exposed> registry;
  return registry;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
  const auto it = Registry().find(object);
  if (it == Registry().end()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  switch (it->second.kind) {
    case Kind::kFrame:
      // Qt's role for a top-level window; a plain top-level widget would be a filler.
      return new QAccessibleWidget(widget, QAccessible::Window);
    case Kind::kReadableText:
      return new ReadablePanel(widget, *it->second.surface);
  }
  return nullptr;
}

void Register(QWidget* widget, Exposed exposed) {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
  Registry()[widget] = exposed;
  QObject::connect(widget, &QObject::destroyed, [widget] { Registry().erase(widget); });
}

}  // namespace

void ExposeAsFrame(QWidget* window) { Register(window, {Kind::kFrame, nullptr}); }

void ExposeAsReadableText(QWidget* panel, PanelSurface& surface) {
  Register(panel, {Kind::kReadableText, &surface});
  QPointer<QWidget> guarded(panel);
  surface.OnReadableChanged([guarded](const QString& before, const QStringList& added) {
    // Without a reader nothing more happens: no interface is made, no event is built.
    if (!QAccessible::isActive() || guarded.isNull()) return;
    auto* readable = static_cast<ReadablePanel*>(QAccessible::queryAccessibleInterface(guarded));
    if (readable != nullptr) readable->Changed(before, added);
  });
}

}  // namespace yaoheng::platform::qt
