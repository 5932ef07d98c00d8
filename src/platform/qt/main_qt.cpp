// The Linux program's entry point: builds the Qt ports and runs the program on them.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/program.h"
#include "event_queue_qt.h"
#include "process_qt.h"
#include "window_system_qt.h"

namespace {

// Qt's messages while it opens the window system. Qt tries Wayland on a Wayland session
// and X11 where there is an X server (or what QT_QPA_PLATFORM names); when none can be
// used it ends the process with a crash dump and a page of advice. Instead the program
// says so in one line and ends with status 1; when one can be used, the messages held
// back go on to Qt's own handler.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};
std::vector<HeldMessage>* held_messages = nullptr;
QtMessageHandler qt_handler = nullptr;

void ReportNoWindowSystem(const QString& qt_message) {
  const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
  if (!qt_message.contains(QLatin1String("platform plugin"))) {
    std::fprintf(stderr, "yaoheng: cannot start: %s\n",
                 qt_message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit().constData());
  } else if (!asked.isEmpty()) {
    std::fprintf(stderr,
                 "yaoheng: cannot open a window: the window system QT_QPA_PLATFORM names "
                 "(\"%s\") cannot be used\n",
                 asked.constData());
  } else {
    std::fprintf(stderr,
                 "yaoheng: cannot open a window: neither a Wayland compositor (WAYLAND_DISPLAY) "
                 "nor an X server (DISPLAY) can be used\n");
  }
  std::fflush(stderr);
  std::_Exit(1);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) ReportNoWindowSystem(text);
  held_messages->push_back({type, QByteArray(context.category), text});
}

// Opens the window system with Qt's messages held back; ends the process when none
// can be used.
class HeldStartMessages {
 public:
  HeldStartMessages() {
    held_messages = &messages_;
    qt_handler = qInstallMessageHandler(HoldMessage);
  }
  ~HeldStartMessages() {
    qInstallMessageHandler(qt_handler);
    held_messages = nullptr;
    for (const HeldMessage& message : messages_) {
      const QMessageLogContext context(
          nullptr, 0, nullptr, message.category.isEmpty() ? nullptr : message.category.constData());
      qt_handler(message.type, context, message.text);
    }
  }
  HeldStartMessages(const HeldStartMessages&) = delete;
  HeldStartMessages& operator=(const HeldStartMessages&) = delete;

 private:
  std::vector<HeldMessage> messages_;
};

}  // namespace

int main(int argc, char* argv[]) {
  // The command line is ignored, Qt's own options included: Qt sees the program name only.
  int qt_argc = argc > 0 ? 1 : 0;
  std::optional<HeldStartMessages> held(std::in_place);
  QApplication application(qt_argc, argv);
  held.reset();
  QApplication::setApplicationName(QStringLiteral("yaoheng"));
  QApplication::setDesktopFileName(QStringLiteral("yaoheng"));
  QApplication::setWindowIcon(yaoheng::platform::qt::ProgramIcon());
  // The shell's quit rule decides when the program ends.
  QApplication::setQuitOnLastWindowClosed(false);

  yaoheng::platform::qt::WindowSystemQt windows;
  yaoheng::platform::qt::EventQueueQt queue;
  yaoheng::platform::qt::TickCounterQt ticks;
  yaoheng::platform::qt::ProcessQt process;
  yaoheng::platform::Platform platform{windows, queue, ticks, process};
  // RunProgram ends the process through ProcessQt::Exit.
  return yaoheng::app::RunProgram(platform);
}
