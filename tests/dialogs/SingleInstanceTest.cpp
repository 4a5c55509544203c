/*
 * Tests the single-instance helpers. The first test checks a caption prefix match that ignores
 * case, is anchored at the start and needs the caption to be strictly longer than the prefix. The
 * second has a second copy hand over, through a shared name, to a first copy that is listening.
 * The third looks up a window by a title prefix under the same matching rule.
 */
#include "dialogs/SingleInstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(CaptionPrefix, MustBeLongerAndMatchIgnoringCase)
{
    struct Case
    {
        const char* caption;
        bool matches;
    };
    // Each case shows one rule. "Qivanta Your" itself fails because it is not longer than the
    // prefix, upper and lower case both match, and a prefix found later in the caption does not
    // count.
    const Case cases[] = {
        {"Qivanta Your", false}, // exactly the prefix does not count
        {"QIVANTA YOUR HOLDINGS - WIN'95 v3.15a", true},
        {"qivanta your x", true},
        {"Qivanta Yours", true},
        {"Qivanta", false},
        {"The Qivanta Your Holdings", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, captionMatchesPrefix(c.caption, "Qivanta Your")) << c.caption;
}

TEST(SingleInstance, ASecondStartHandsOverToTheFirst)
{
    // The process id makes the name unique to this test process, so no other running copy can
    // answer it.
    const QString name = QStringLiteral("qivanta-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance second(name);
    EXPECT_FALSE(second.handOverToRunningCopy(200)); // nobody runs yet

    SingleInstance first(name);
    int shown = 0;
    ASSERT_TRUE(first.listen([&shown] { ++shown; }));
    EXPECT_TRUE(second.handOverToRunningCopy(1000));
    QElapsedTimer t;
    t.start();
    // Events are pumped in 50 ms slices for at most 3 s until the callback has run. A single
    // hand-over must run it exactly once.
    while (shown == 0 && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(1, shown);
}

TEST(SingleInstance, FindWindowByTitleTakesTheFirstLongerMatch)
{
    QWidget exact;
    exact.setWindowTitle(QStringLiteral("Qivanta Your"));
    // A window titled exactly the prefix is not a match, so nothing is found until the window with
    // the longer title exists.
    EXPECT_EQ(nullptr, FindWindowByTitle(QStringLiteral("Qivanta Your")));
    QWidget main;
    main.setWindowTitle(QStringLiteral("QIVANTA Your Holdings - WIN'95 v3.15a"));
    EXPECT_EQ(&main, FindWindowByTitle(QStringLiteral("Qivanta Your")));
}

} // namespace
} // namespace qiv
