// Help > Contents opens the program's own help window at the manual's
// contents, and a second Contents brings back the same window.

#include "MainWindowFixture.h"

#include "dialogs/HelpWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QTextBrowser>

namespace qiv::test {
namespace {

// Checks Help > Contents by looking at the HelpWindow children of the main window, which
// helpWindows gathers with findChildren. The first test expects one visible, non-modal top-level
// window at the home page, with a non-empty contents list. The second shows that a repeat trigger
// restores the same minimised window and keeps the page the reader followed. The third shows that
// after the window is closed and deleted, a trigger builds a new one.
QList<HelpWindow*> helpWindows(const frmQIVMain& window)
{
    return window.findChildren<HelpWindow*>();
}

TEST_F(MainWindowTest, HelpContentsShowsTheManualInItsOwnWindow)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    ASSERT_TRUE(window->trigger(Command::HContents));
    const auto shown = helpWindows(*window);
    ASSERT_EQ(shown.size(), 1);
    HelpWindow* help = shown.front();
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->browser()->source(), HelpWindow::homePage());
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Contents")));
    EXPECT_GT(help->contents()->count(), 0);
    // The main window stays usable beside it.
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainWindowTest, HelpContentsAgainRaisesTheWindowAlreadyOpen)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    ASSERT_TRUE(window->trigger(Command::HContents));
    HelpWindow* first = helpWindows(*window).front();
    // Contents item 1 carries its page URL under Qt::UserRole. Following it moves the browser off
    // the home page, so the later check can tell a kept place from a reset.
    const QUrl topic = first->contents()->item(1)->data(Qt::UserRole).toUrl();
    first->followLink(topic);
    first->showMinimized();
    ASSERT_TRUE(window->trigger(Command::HContents));
    ASSERT_EQ(helpWindows(*window), QList<HelpWindow*> {first});
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isMinimized());
    // The reader's place is kept.
    EXPECT_EQ(first->browser()->source(), topic);
}

TEST_F(MainWindowTest, HelpContentsAfterTheHelpWasClosedOpensItAnew)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    ASSERT_TRUE(window->trigger(Command::HContents));
    helpWindows(*window).front()->close();
    // Delivers the posted deferred deletions so that the closed window is destroyed and no longer
    // found among the children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(helpWindows(*window).isEmpty());
    ASSERT_TRUE(window->trigger(Command::HContents));
    ASSERT_EQ(helpWindows(*window).size(), 1);
    EXPECT_TRUE(helpWindows(*window).front()->isVisible());
}

} // namespace
} // namespace qiv::test
