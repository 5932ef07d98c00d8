#include "window_system_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <limits>
#include <utility>
#include <vector>

#include "accessibility_qt.h"
#include "name_box_qt.h"
#include "platform/key_press.h"
#include "qt_convert.h"

namespace yaoheng::platform::qt {
namespace {

// A panel paints only what its surface tells it to, never a background of its own.
class PanelWidget final : public QWidget {
 public:
  PanelWidget(QWidget* parent, PanelSurface& surface, std::function<void()> on_resized)
      : QWidget(parent), surface_(surface), on_resized_(std::move(on_resized)) {
    // Nothing is erased before a paint event, so what was drawn earlier stays.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    surface_.Paint(painter, event->region());
  }
  void resizeEvent(QResizeEvent* event) override {
    // The first resize arrives with the first show and changes nothing.
    if (event->oldSize().isValid() && event->oldSize() != event->size()) on_resized_();
  }

 private:
  PanelSurface& surface_;
  std::function<void()> on_resized_;
};

// A Qt push button moves the focus on the arrow keys; this window's button does not.
class ButtonWidget final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
        event->ignore();
        return;
      default:
        QPushButton::keyPressEvent(event);
    }
  }
};

// The label paints nothing itself: MainWindow draws its caption, so that a caption wider
// than the label's rectangle is not cut at its edge. The widget stays for its place,
// its font and colour, and what it tells about itself.
class LabelWidget final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

QIcon ProgramIcon() {
  // Read as the PNG it is and nothing else: a reader left to find the format asks every
  // image plugin whether it can read the file, and the JPEG, GIF and ICO plugins loaded
  // for that stay in memory (about 0.3 MB with libjpeg).
  QImageReader reader(QStringLiteral(":/icons/yaoheng-72.png"), "png");
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

// MainWindow. Its outer size is the stored one where the window manager tells the
// frame's extents; without them the client area gets what the nominal frame leaves.
// Either way the window's outer rectangle is centred on the whole primary screen
// (where the window system lets a client place itself: not on Wayland).
//
// The size is fixed and the window is never maximised or full screen. On X11 the size
// hints say so and the window manager keeps to them. On Wayland a title bar that Qt
// draws itself offers maximising anyway, and a compositor may ask for it on its own;
// there a configured maximised or full-screen size must be obeyed, and Qt refuses any
// size beyond a window's maximum. So on Wayland the window has no maximum: it obeys,
// asks at once for the normal state, and takes its fixed size back.
class MainWindowWidget final : public QWidget {
 public:
  // `nominal`: the frame the stored outer size was measured with. Where the window
  // manager tells nothing of its frame, the client area gets what it leaves inside.
  MainWindowWidget(WindowSystemQt& owner, QSize outer, QMargins nominal, bool always_on_top)
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                             (always_on_top ? Qt::WindowStaysOnTopHint : Qt::Widget)),
        owner_(owner),
        outer_(outer),
        nominal_(nominal),
        maximum_obeyed_(QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    Place(QMargins());
  }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        WatchWindowStates();
        FitToFrame();
        break;
      case QEvent::Move:
      case QEvent::WindowActivate:
        FitToFrame();
        break;
      case QEvent::Resize:
        FitToFrame();
        KeepFixedSize();
        break;
      default:
        break;
    }
    return QWidget::event(event);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window system reports the state it has applied; until it reports a normal one
    // after a refusal, the size it configured still stands.
    if (watched == watched_window_ && event->type() == QEvent::WindowStateChange &&
        event->spontaneous() && !(watched_window_->windowStates() & kRefusedStates)) {
      awaiting_normal_ = false;
    }
    return false;
  }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && (States() & kRefusedStates)) {
      awaiting_normal_ = true;
      // A Wayland compositor may let a request for the normal state pass unanswered
      // until the configured size has been drawn (weston does); elsewhere at once.
      if (maximum_obeyed_) {
        refuse_after_paint_ = true;
      } else {
        RefuseLargeStates();
      }
    }
    QWidget::changeEvent(event);
  }

  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    PaintLabels();
    if (!refuse_after_paint_) return;
    refuse_after_paint_ = false;
    // After this paint has reached the window system.
    QTimer::singleShot(0, this, [this] { RefuseLargeStates(); });
  }

  void closeEvent(QCloseEvent* event) override {
    // No closing event has a routine, so every close request is granted at once.
    event->accept();
    hide();
    owner_.OnWindowClosed();
  }

 private:
  static constexpr Qt::WindowStates kRefusedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

  // A window manager tells its frame only once the window is mapped: refit then.
  void FitToFrame() {
    const QWindow* handle = windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    if (frame == fitted_frame_) return;
    fitted_frame_ = frame;
    Place(frame);
  }

  void Place(const QMargins& frame) {
    QSize outer;
    if (frame.isNull()) {
      client_ = QSize(outer_.width() - nominal_.left() - nominal_.right(),
                      outer_.height() - nominal_.top() - nominal_.bottom());
      outer = client_;
    } else {
      client_ = QSize(outer_.width() - frame.left() - frame.right(),
                      outer_.height() - frame.top() - frame.bottom());
      outer = outer_;
    }
    if (maximum_obeyed_) {
      setMinimumSize(client_);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (!awaiting_normal_ && !(States() & kRefusedStates)) resize(client_);
    } else {
      setFixedSize(client_);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect display = screen != nullptr ? screen->geometry() : QRect();
    // Integer division truncates toward zero, also for a window wider than the display.
    // A top-level widget's position is that of its frame.
    move(display.x() + (display.width() - outer.width()) / 2,
         display.y() + (display.height() - outer.height()) / 2);
  }

  // The window system made the window maximised or full screen (a title-bar button, a
  // double-click, a key of the compositor): back to the normal state.
  void RefuseLargeStates() {
    QWindow* handle = windowHandle();
    if (handle != nullptr && (handle->windowStates() & kRefusedStates)) {
      handle->setWindowStates(handle->windowStates() & ~kRefusedStates);
    }
  }

  // The window's own record of its state, which the widget's may lag behind.
  Qt::WindowStates States() const {
    const QWindow* handle = windowHandle();
    return handle != nullptr ? handle->windowStates() : windowState();
  }

  void WatchWindowStates() {
    QWindow* handle = windowHandle();
    if (handle == nullptr || handle == watched_window_) return;
    if (watched_window_ != nullptr) watched_window_->removeEventFilter(this);
    watched_window_ = handle;
    handle->installEventFilter(this);
  }

  // Without a maximum the window system may give the window another size, as when an
  // edge is dragged: the fixed size comes back once the event has been handled.
  void KeepFixedSize() {
    if (!maximum_obeyed_ || !NormalAndSettled() || size() == client_) return;
    QTimer::singleShot(0, this, [this] {
      if (NormalAndSettled() && size() != client_) resize(client_);
    });
  }

  bool NormalAndSettled() const { return !awaiting_normal_ && !(States() & kRefusedStates); }

  // The labels' captions, drawn here so that nothing cuts them at the label's edge.
  void PaintLabels() {
    QPainter painter(this);
    for (const QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      if (!label->isVisible()) continue;
      // Left-aligned and vertically centred in the label's rectangle, one line.
      painter.setFont(label->font());
      painter.setPen(label->palette().color(QPalette::WindowText));
      painter.drawText(label->geometry(),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                       label->text());
    }
  }

  WindowSystemQt& owner_;
  QSize outer_;
  QMargins nominal_;
  QSize client_;
  QMargins fitted_frame_;
  // The window system's configured size wins over the window's own maximum.
  const bool maximum_obeyed_;
  // A refused state has been asked to end and the window system has not yet said so.
  bool awaiting_normal_ = false;
  bool refuse_after_paint_ = false;
  QPointer<QWindow> watched_window_;
};

WindowSystemQt::WindowSystemQt() : key_filter_(*this) {}

WindowSystemQt::~WindowSystemQt() {
  if (qApp != nullptr) qApp->removeEventFilter(&key_filter_);
  for (auto& [unit, surface] : surfaces_) surface.Detach();
  delete window_.data();
}

bool WindowSystemQt::CreateMainWindow(const WindowDescription& description, WindowEvents& events) {
  if (window_ != nullptr || destroyed_) return false;
  events_ = &events;

  const int border = description.frame_border;
  auto* window =
      new MainWindowWidget(*this, QSize(description.outer_width, description.outer_height),
                           QMargins(border, border + description.frame_title_bar, border, border),
                           description.always_on_top);
  window_ = window;
  window_unit_ = description.id;
  window->setObjectName(ToQString(description.name));
  window->setWindowTitle(ToQString(description.title));
  // Qt makes every icon size the window manager asks for from the one 72x72 image.
  window->setWindowIcon(ProgramIcon());
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, ToQColor(description.background, palette.window().color()));
  // One look whether active or not: Qt repaints a window whose palette differs between
  // the two on every change of activation, and a repaint erases the panel.
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto r = static_cast<QPalette::ColorRole>(role);
    palette.setBrush(QPalette::Inactive, r, palette.brush(QPalette::Active, r));
  }
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  ExposeAsFrame(window);

  // Built hidden, in reverse stored order...
  const std::vector<ControlDescription>& controls = description.controls;
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    if (!CreateControl(*it, window)) {
      controls_.clear();
      for (auto& [unit, surface] : surfaces_) surface.Detach();
      window_ = nullptr;
      delete window;
      return false;
    }
  }
  // A label names the control it labels for screen readers.
  for (const ControlDescription& control : controls) {
    if (auto* label = qobject_cast<QLabel*>(Control(control.labelled_by))) {
      label->setBuddy(Control(control.id));
    }
  }
  // ...then stacked in stored order, the first stored on top, and shown.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) controls_[it->id]->raise();
  for (const ControlDescription& control : controls) {
    controls_[control.id]->setVisible(control.visible);
  }

  qApp->installEventFilter(&key_filter_);
  return true;
}

bool WindowSystemQt::CreateControl(const ControlDescription& control, QWidget* parent) {
  const QFont default_font = QApplication::font();
  QWidget* widget = nullptr;
  switch (control.type) {
    case UnitType::kEditBox: {
      // A plain one-pixel frame instead of the style's sunken panel.
      auto* edit = new NameBox(ToQColor(control.text_colour, Qt::black),
                               ToQColor(control.back_colour, Qt::white), parent);
      edit->setFont(FontFrom(control.font, default_font));
      edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      edit->setText(ToQString(control.caption));
      // Qt's default limit of 32767 characters is a limit of its own: lift it to the
      // largest the box can hold.
      edit->setMaxLength(std::numeric_limits<int>::max());
      edit->setCursorPosition(0);  // caret at the start, nothing selected
      edit->setFocusPolicy(Qt::StrongFocus);
      widget = edit;
      break;
    }
    case UnitType::kTransLabel: {
      // The label paints nothing (LabelWidget): MainWindow draws the caption in the
      // label's font and text colour over its own background.
      auto* label = new LabelWidget(ToQString(control.caption), parent);
      label->setFont(FontFrom(control.font, default_font));
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      label->setWordWrap(false);
      label->setAutoFillBackground(false);
      QPalette label_palette = label->palette();
      label_palette.setColor(QPalette::WindowText, ToQColor(control.text_colour, Qt::black));
      label->setPalette(label_palette);
      label->setFocusPolicy(Qt::NoFocus);
      widget = label;
      break;
    }
    case UnitType::kDrawPanel: {
      const UnitId id = control.id;
      auto* panel = new PanelWidget(parent, surfaces_[id], [this, id] {
        const ShellCall call(*this);
        events_->PanelResized(id);
      });
      // The font object is made once, for every text operation of the panel.
      panel->setFont(FontFrom(control.font, default_font));
      panel->setFocusPolicy(Qt::NoFocus);
      surfaces_[id].Attach(panel, panel->font(), [this, id](const QRect& area) {
        const ShellCall call(*this);
        events_->PanelRepaint(id, ToRect(area));
      });
      ExposeAsReadableText(panel, surfaces_[id]);
      widget = panel;
      break;
    }
    case UnitType::kButton: {
      auto* button = new ButtonWidget(ToQString(control.caption), parent);
      button->setFont(FontFrom(control.font, default_font));
      // An ordinary push button: Enter does not click it.
      button->setAutoDefault(false);
      button->setDefault(false);
      button->setFocusPolicy(Qt::StrongFocus);
      const UnitId id = control.id;
      QObject::connect(button, &QPushButton::clicked, button, [this, id] {
        const ShellCall call(*this);
        events_->RaiseEvent(id, EventKind::kClick);
      });
      widget = button;
      break;
    }
    case UnitType::kWindow:
      return false;
  }
  widget->setObjectName(ToQString(control.name));
  if (!control.reader_name.empty()) widget->setAccessibleName(ToQString(control.reader_name));
  widget->setGeometry(control.left, control.top, control.width, control.height);
  widget->setEnabled(control.enabled);
  widget->hide();
  controls_[control.id] = widget;
  return true;
}

void WindowSystemQt::ShowMainWindow() {
  if (window_ == nullptr || destroyed_) return;
  // Qt gives the focus back to the control that had it whenever the window is activated
  // again; the first activation gives it to the first control of the focus order.
  if (window_->focusWidget() == nullptr) {
    UnitId first = 0;
    {
      const ShellCall call(*this);
      first = events_->FirstFocus();
    }
    if (QWidget* widget = Control(first)) widget->setFocus(Qt::ActiveWindowFocusReason);
  }
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

bool WindowSystemQt::Exists(UnitId unit) const {
  if (window_ == nullptr || destroyed_) return false;
  return unit == window_unit_ || Control(unit) != nullptr;
}

std::u16string WindowSystemQt::ReadEditText(UnitId edit_box) const {
  const auto* edit = qobject_cast<const QLineEdit*>(Control(edit_box));
  if (edit == nullptr) return {};
  return edit->text().toStdU16String();
}

DrawingSurface& WindowSystemQt::Surface(UnitId panel) { return surfaces_[panel]; }

void WindowSystemQt::DestroyAll() {
  if (window_ == nullptr) return;
  if (!destroyed_) {
    // Silently: the shell is not told.
    destroyed_ = true;
    for (auto& [unit, surface] : surfaces_) surface.Detach();
    window_->hide();
  }
  DeleteWindowWhenSafe();
}

QWidget* WindowSystemQt::window() const {
  if (destroyed_) return nullptr;
  return window_.data();
}

QWidget* WindowSystemQt::Control(UnitId unit) const {
  if (destroyed_) return nullptr;
  const auto it = controls_.find(unit);
  return it != controls_.end() ? it->second.data() : nullptr;
}

void WindowSystemQt::OnWindowClosed() {
  if (destroyed_) return;
  // Gone before the shell hears of it: Exists() is false and nothing more is drawn.
  destroyed_ = true;
  for (auto& [unit, surface] : surfaces_) surface.Detach();
  const ShellCall call(*this);
  events_->WindowDestroyed(window_unit_);
}

bool WindowSystemQt::KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  WindowSystemQt& owner = owner_;
  if (owner.destroyed_ || owner.window_ == nullptr) return false;
  auto* receiver = static_cast<QWidget*>(watched);
  if (receiver->window() != owner.window_) return false;
  // A key press that the focused control ignores travels on to its parents; the
  // window's pre-translation sees it once, where it was addressed.
  QWidget* focused = QApplication::focusWidget();
  if (receiver != (focused != nullptr ? focused : owner.window_.data())) return false;
  return owner.PreTranslateKey(receiver, *static_cast<QKeyEvent*>(event));
}

bool WindowSystemQt::PreTranslateKey(QWidget* receiver, const QKeyEvent& key) {
  Key which = Key::kOther;
  Modifiers modifiers;
  modifiers.shift = key.modifiers().testFlag(Qt::ShiftModifier);
  modifiers.ctrl = key.modifiers().testFlag(Qt::ControlModifier);
  modifiers.alt = key.modifiers().testFlag(Qt::AltModifier);
  switch (key.key()) {
    case Qt::Key_Tab:
      which = Key::kTab;
      break;
    case Qt::Key_Backtab:
      // Qt's name for Tab pressed with Shift.
      which = Key::kTab;
      modifiers.shift = true;
      break;
    case Qt::Key_Escape:
      which = Key::kEscape;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:  // the keypad's
      which = Key::kEnter;
      break;
    case Qt::Key_F1:
      which = Key::kF1;
      break;
    case Qt::Key_Space:
      which = Key::kSpace;
      break;
    default:
      break;
  }

  KeyVerdict verdict;
  {
    const ShellCall call(*this);
    verdict = events_->PreTranslateKey(UnitOf(receiver), which, modifiers);
  }
  return ApplyKeyVerdict(verdict, *this, modifiers);
}

void WindowSystemQt::FocusUnit(UnitId unit, bool backwards) {
  if (QWidget* target = Control(unit)) {
    target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  }
}

void WindowSystemQt::RequestClose() {
  if (window_ != nullptr && !destroyed_) window_->close();
}

UnitId WindowSystemQt::UnitOf(const QWidget* widget) const {
  if (widget == nullptr || destroyed_) return 0;
  if (widget == window_) return window_unit_;
  for (const auto& [id, control] : controls_) {
    if (control == widget) return id;
  }
  return 0;
}

void WindowSystemQt::DeleteWindowWhenSafe() {
  if (shell_calls_ > 0 || window_ == nullptr) return;
  controls_.clear();
  delete window_.data();
}

}  // namespace yaoheng::platform::qt
