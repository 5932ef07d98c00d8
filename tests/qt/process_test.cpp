// The process on Qt: the program's folder, the working directory and the error notice.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/codec.h"
#include "process_qt.h"

namespace yaoheng::qt_test {

class ProcessTest : public QObject {
  Q_OBJECT

 private slots:
  // The current directory belongs to the whole process, so it is noted before the change and set
  // back at the end, while the scratch folder still exists.
  void workingDirectoryBecomesTheGivenFolder() {
    platform::qt::ProcessQt process;
    QCOMPARE(QString::fromStdU16String(process.ProgramFile()),
             QCoreApplication::applicationFilePath());
    const QString before = QDir::currentPath();
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // A space and non-ASCII letters in the name show that the UTF-16 path arrives unchanged.
    const QString folder = scratch.path() + QStringLiteral("/曜衡 匣");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(process.SetWorkingDirectory(folder.toStdU16String()));
    QCOMPARE(QDir::currentPath(), folder);
    // A folder that was never created must be refused, and the refusal must leave the current
    // directory where it was.
    QVERIFY(!process.SetWorkingDirectory((folder + QStringLiteral("/none")).toStdU16String()));
    QCOMPARE(QDir::currentPath(), folder);
    QVERIFY(QDir::setCurrent(before));
  }

  void errorNoticeIsACriticalBoxWithOkOwnedByNoWindow() {
    struct Seen {
      QString title, text;
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      QMessageBox::StandardButtons buttons;
      bool modal = false;
      bool parentless = false;
    } seen;
    bool found = false;
    // The box runs its own loop: look at it from there, then press OK.
    QTimer look;
    look.setInterval(10);
    // ShowErrorBox blocks until the box is closed, so the timer has to be running before the call;
    // its ticks are delivered by the box's own loop.
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Ticks may come before the box is active or after it was pressed, so it is read and clicked
      // just once.
      if (box == nullptr || found) return;
      found = true;
      seen = {box->windowTitle(),     box->text(),    box->icon(),
              box->standardButtons(), box->isModal(), box->parentWidget() == nullptr};
      box->button(QMessageBox::Ok)->click();
    });
    look.start();
    platform::qt::ProcessQt process;
    process.ShowErrorBox(platform::Utf16ToGbk(u"错误"),
                         platform::Utf16ToGbk(u"运行时出错!\r\n\r\n错误代码：4\r\n\r\n"));
    QVERIFY(found);
    QCOMPARE(seen.title, QStringLiteral("错误"));
    // The CR LF pairs passed in are expected as single line feeds in the box.
    QCOMPARE(seen.text, QStringLiteral("运行时出错!\n\n错误代码：4\n\n"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(seen.modal);
    QVERIFY(seen.parentless);
  }
};

}  // namespace yaoheng::qt_test

QTEST_MAIN(yaoheng::qt_test::ProcessTest)
#include "process_test.moc"
