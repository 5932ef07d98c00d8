// The reference for the Qt program's start-up and memory: a Qt Widgets window of the
// same flags, client size and background, centred the same way, with nothing in it.
//
// With the argument "label" it shows the program's label "名称:" in the program's font
// and place: what drawing any Chinese text alone adds to the memory of a window.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace {

class BareWindow final : public QWidget {
 public:
  BareWindow()
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint) {}

 protected:
  // Escape closes it, as it closes the program's window.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  BareWindow window;
  window.setWindowTitle(QString::fromUtf8("\u66dc\u8861\u5323"));
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  // The program's client area where no window manager tells a frame: 414x222 less a
  // 3-pixel border and a 23-pixel title bar.
  const QSize client(414 - 2 * 3, 222 - 23 - 2 * 3);
  window.setFixedSize(client);
  if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("label")) {
    auto* label = new QLabel(QString::fromUtf8("\u540d\u79f0:"), &window);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(16, 14, 40, 32);
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    const QRect display = screen->geometry();
    window.move(display.x() + (display.width() - client.width()) / 2,
                display.y() + (display.height() - client.height()) / 2);
  }
  window.show();
  return application.exec();
}
