/*
 * Tests SingleInstance under a name unique to this process: handing over fails while no copy
 * listens, succeeds once one does, and the listener's callback then runs exactly once.
 * FindWindowByTitle is expected to skip a window whose title equals the text and to return one
 * whose longer title starts with it, ignoring case.
 */
#include "mainwin/SingleInstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(SingleInstance, ASecondStartHandsOverToTheFirst)
{
    // The process id keeps concurrent test runs from answering each other.
    const QString name = QStringLiteral("qivanta-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance second(name);
    EXPECT_FALSE(second.handOverToRunningCopy(200)); // nobody runs yet

    SingleInstance first(name);
    int shown = 0;
    ASSERT_TRUE(first.listen([&shown] { ++shown; }));
    EXPECT_TRUE(second.handOverToRunningCopy(1000));
    QElapsedTimer t;
    t.start();
    // The callback arrives through the event loop, so events are pumped in 50 ms slices for up to
    // three seconds.
    while (shown == 0 && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(1, shown);
}

TEST(SingleInstance, FindWindowByTitleTakesTheFirstLongerMatch)
{
    QWidget exact;
    exact.setWindowTitle(QStringLiteral("Qivanta Your"));
    EXPECT_EQ(nullptr, FindWindowByTitle(QStringLiteral("Qivanta Your")));
    QWidget main;
    main.setWindowTitle(QStringLiteral("QIVANTA Your Holdings - WIN'95 v3.15a"));
    EXPECT_EQ(&main, FindWindowByTitle(QStringLiteral("Qivanta Your")));
}

} // namespace
} // namespace qiv
