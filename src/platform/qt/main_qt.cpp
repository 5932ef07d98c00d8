// The Linux program's entry point: builds the Qt ports and runs the program on them.
#include <QApplication>
#include <QIcon>

#include "app/program.h"
#include "event_queue_qt.h"
#include "process_qt.h"
#include "window_system_qt.h"

int main(int argc, char* argv[]) {
  // The command line is ignored, Qt's own options included: Qt sees the program name only.
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication application(qt_argc, argv);
  QApplication::setApplicationName(QStringLiteral("yaoheng"));
  QApplication::setDesktopFileName(QStringLiteral("yaoheng"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/yaoheng-72.png")));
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
