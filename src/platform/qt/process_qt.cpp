#include "process_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "qt_convert.h"

namespace yaoheng::platform::qt {

// Qt decodes and encodes file names in the file system's own way on the way in and out.
std::u16string ProcessQt::ProgramFile() const {
  return QCoreApplication::applicationFilePath().toStdU16String();
}

bool ProcessQt::SetWorkingDirectory(const std::u16string& folder) {
  return QDir::setCurrent(QString::fromStdU16String(folder));
}

void ProcessQt::ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) {
  // The notice's lines end in CR LF; a Qt label breaks lines at LF alone.
  QString text = GbkToQString(text_gbk);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // No parent: owned by no window. exec() makes it application-modal.
  QMessageBox box(QMessageBox::Critical, GbkToQString(title_gbk), text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ProcessQt::Exit(int status) {
  // The shell has released what it holds. This may run inside an event handler, so the
  // process ends here instead of unwinding through Qt; -1 arrives as 255.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace yaoheng::platform::qt
