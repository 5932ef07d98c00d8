// The queue on Qt's dispatcher: waiting returns for an event and at the deadline without
// spinning, draining never blocks, and a pending quit request stays pending.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "event_queue_qt.h"

namespace yaoheng::qt_test {

using Next = platform::EventQueue::Next;

// Counts the user events it receives.
class Receiver final : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    ++received;
    return true;
  }
  int received = 0;
};

// Posts one event to `receiver` from another thread after a short while, as input
// arriving from outside does.
class LatePost {
 public:
  explicit LatePost(Receiver& receiver)
      : thread_([&receiver] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        }) {}
  ~LatePost() { thread_.join(); }

 private:
  std::thread thread_;
};

// Wakes a dispatcher that would otherwise block for good, so a faulty wait fails the
// test instead of hanging it.
class Watchdog {
 public:
  Watchdog() {
    timer_.setSingleShot(true);
    timer_.start(20000);
  }

 private:
  QTimer timer_;
};

constexpr qint64 kLongerThanAnyHonestWaitMs = 10000;

class EventQueueTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Nothing left over from Qt's start or an earlier case.
    platform::qt::EventQueueQt queue;
    while (queue.PeekNext() == Next::kOther) queue.TakeAndHandle();
  }

  void drainingHandlesWhatWaitsWithoutBlocking() {
    platform::qt::EventQueueQt queue;
    Receiver receiver;
    for (int i = 0; i < 3; ++i) QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    const Watchdog watchdog;
    QElapsedTimer clock;
    clock.start();
    while (queue.PeekNext() == Next::kOther) QVERIFY(!queue.TakeAndHandle().has_value());
    QVERIFY(clock.elapsed() < kLongerThanAnyHonestWaitMs);
    QCOMPARE(receiver.received, 3);
    QCOMPARE(queue.PeekNext(), Next::kNone);
  }

  void takeWaitsForTheNextEvent() {
    platform::qt::EventQueueQt queue;
    Receiver receiver;
    const Watchdog watchdog;
    QElapsedTimer clock;
    clock.start();
    {
      const LatePost post(receiver);
      while (receiver.received == 0 && clock.elapsed() < kLongerThanAnyHonestWaitMs) {
        QVERIFY(!queue.TakeAndHandle().has_value());
      }
    }
    QCOMPARE(receiver.received, 1);
    QVERIFY(clock.elapsed() < kLongerThanAnyHonestWaitMs);
  }

  void waitReturnsWhenAnEventArrives() {
    platform::qt::EventQueueQt queue;
    Receiver receiver;
    QElapsedTimer clock;
    clock.start();
    {
      const LatePost post(receiver);
      // A deadline far away: only the event can end these waits in time.
      while (receiver.received == 0 && clock.elapsed() < kLongerThanAnyHonestWaitMs) {
        queue.WaitForEvent(60000);
        while (queue.PeekNext() == Next::kOther) queue.TakeAndHandle();
      }
    }
    QCOMPARE(receiver.received, 1);
    QVERIFY(clock.elapsed() < kLongerThanAnyHonestWaitMs);
  }

  void waitEndsAtTheDeadlineWithoutSpinning_data() {
    QTest::addColumn<bool>("quit_pending");
    QTest::newRow("nothing pending") << false;
    QTest::newRow("quit request pending") << true;
  }

  // A pause's wait, as the run makes it: by the tick counter, in a few blocking waits.
  void waitEndsAtTheDeadlineWithoutSpinning() {
    QFETCH(bool, quit_pending);
    platform::qt::EventQueueQt queue;
    platform::qt::TickCounterQt ticks;
    if (quit_pending) queue.PostQuit(0);
    const Watchdog watchdog;
    constexpr std::uint32_t kPauseMs = 300;
    QElapsedTimer clock;
    clock.start();
    const std::uint32_t start = ticks.Ticks();
    int waits = 0;
    for (std::uint32_t elapsed = 0; elapsed <= kPauseMs; elapsed = ticks.Ticks() - start) {
      queue.WaitForEvent(kPauseMs - elapsed + 1);
      ++waits;
      QVERIFY(waits < 100);  // a spinning wait makes thousands
    }
    // The tick counter counts milliseconds.
    QVERIFY(clock.elapsed() >= kPauseMs - 20);
    QVERIFY(clock.elapsed() < kLongerThanAnyHonestWaitMs);
    QCOMPARE(queue.PeekNext(), quit_pending ? Next::kQuit : Next::kNone);
  }

  void pendingQuitStaysUntilTaken() {
    platform::qt::EventQueueQt queue;
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    queue.PostQuit(7);
    QCOMPARE(queue.PeekNext(), Next::kQuit);
    QCOMPARE(queue.PeekNext(), Next::kQuit);
    QCOMPARE(queue.TakeAndHandle(), std::optional<int>(7));
    // Taken once: the queue goes on with the events that are left.
    while (queue.PeekNext() == Next::kOther) QVERIFY(!queue.TakeAndHandle().has_value());
    QCOMPARE(receiver.received, 1);
    QCOMPARE(queue.PeekNext(), Next::kNone);
  }

  void quitPostedWhileHandlingComesFirst() {
    platform::qt::EventQueueQt queue;
    QTimer::singleShot(0, [&queue] { queue.PostQuit(0); });
    const Watchdog watchdog;
    Next next = Next::kNone;
    for (int i = 0; i < 1000 && next != Next::kQuit; ++i) {
      next = queue.PeekNext();
      if (next == Next::kOther) QVERIFY(!queue.TakeAndHandle().has_value());
      if (next == Next::kNone) queue.WaitForEvent(1000);
    }
    QCOMPARE(next, Next::kQuit);
    QCOMPARE(queue.TakeAndHandle(), std::optional<int>(0));
  }
};

}  // namespace yaoheng::qt_test

QTEST_MAIN(yaoheng::qt_test::EventQueueTest)
#include "event_queue_test.moc"
