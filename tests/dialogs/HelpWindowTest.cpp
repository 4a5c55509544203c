// The help window over the manual built into the program: its contents list,
// its links (every one leads to a page and anchor that exist), its history
// and that it never leaves the manual.

#include "dialogs/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

namespace qiv {
namespace {

QString pageText(const QUrl& page)
{
    QFile file(QLatin1Char(':') + page.path());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<QUrl> manualPages()
{
    QList<QUrl> pages;
    const QDir dir(QStringLiteral(":/help"));
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files))
        pages += QUrl(QStringLiteral("qrc:/help/") + name);
    return pages;
}

class HelpWindowTest : public ::testing::Test
{
protected:
    std::unique_ptr<HelpWindow> help = std::make_unique<HelpWindow>(nullptr);
    QTextBrowser* browser() const { return help->browser(); }
    QPushButton* button(const char* name) const { return help->findChild<QPushButton*>(QLatin1String(name)); }
};

TEST_F(HelpWindowTest, OpensAtTheContentsWithOneRowPerTopic)
{
    EXPECT_EQ(browser()->source(), HelpWindow::homePage());
    EXPECT_TRUE(browser()->toPlainText().contains(QStringLiteral("Contents")));
    const auto links = helpContentsTopics(pageText(HelpWindow::homePage()));
    ASSERT_GE(help->contents()->count(), 10);
    ASSERT_EQ(help->contents()->count(), static_cast<int>(links.size()));
    for (int row = 0; row < help->contents()->count(); ++row)
        EXPECT_EQ(help->contents()->item(row)->text(), links[static_cast<size_t>(row)].text) << row;
    EXPECT_FALSE(button("cmdBack")->isEnabled());
    EXPECT_FALSE(button("cmdForward")->isEnabled());
}

// Each contents row leads to its topic, which is headed by the row's words,
// and the row stays marked while the topic is shown.
TEST_F(HelpWindowTest, EachContentsRowShowsItsTopic)
{
    for (int row = 0; row < help->contents()->count(); ++row) {
        QListWidgetItem* item = help->contents()->item(row);
        emit help->contents()->itemClicked(item);
        const QUrl topic = item->data(Qt::UserRole).toUrl();
        EXPECT_EQ(browser()->source(), topic) << item->text().toStdString();
        EXPECT_NE(browser()->source(), HelpWindow::homePage()) << item->text().toStdString();
        EXPECT_TRUE(browser()->toPlainText().contains(item->text())) << item->text().toStdString();
        EXPECT_EQ(help->contents()->currentRow(), row) << item->text().toStdString();
    }
}

TEST_F(HelpWindowTest, BackForwardAndHomeWalkTheHistory)
{
    const QUrl first = help->contents()->item(0)->data(Qt::UserRole).toUrl();
    const QUrl second = help->contents()->item(1)->data(Qt::UserRole).toUrl();
    help->followLink(first);
    help->followLink(second);
    EXPECT_TRUE(button("cmdBack")->isEnabled());
    button("cmdBack")->click();
    EXPECT_EQ(browser()->source(), first);
    EXPECT_TRUE(button("cmdForward")->isEnabled());
    button("cmdForward")->click();
    EXPECT_EQ(browser()->source(), second);
    button("cmdHome")->click();
    EXPECT_EQ(browser()->source(), HelpWindow::homePage());
}

// A link out of the manual (to the web, to a file) is not followed: the page
// shown stays.
TEST_F(HelpWindowTest, LinksOutOfTheManualAreNotFollowed)
{
    const QUrl topic = help->contents()->item(2)->data(Qt::UserRole).toUrl();
    help->followLink(topic);
    for (const char* link : {"https://example.com/help.html", "file:///etc/passwd", "mailto:someone@example.com"}) {
        help->followLink(QUrl(QLatin1String(link)));
        EXPECT_EQ(browser()->source(), topic) << link;
    }
}

// Every link of every page leads to a page of the manual and, where it names
// one, to an anchor that page has.
TEST(HelpManualTest, EveryLinkLeadsToAPageAndAnchorThatExist)
{
    const QList<QUrl> pages = manualPages();
    ASSERT_TRUE(pages.contains(HelpWindow::homePage()));
    int links = 0;
    for (const QUrl& page : pages) {
        for (const HelpLink& link : helpPageLinks(pageText(page))) {
            ++links;
            const QUrl target = page.resolved(QUrl(link.href));
            const std::string where = page.fileName().toStdString() + " -> " + link.href.toStdString();
            ASSERT_EQ(target.scheme(), QStringLiteral("qrc")) << where;
            const QString targetText = pageText(target);
            ASSERT_FALSE(targetText.isEmpty()) << where << ": no such page";
            if (target.hasFragment()) {
                EXPECT_TRUE(helpPageAnchors(targetText).contains(target.fragment())) << where << ": no such anchor";
            }
        }
    }
    EXPECT_GT(links, 0);
}

// No page is left out: each one is reached by a link from another page.
TEST(HelpManualTest, EveryPageIsLinkedFromAnother)
{
    const QList<QUrl> pages = manualPages();
    QSet<QString> reached {HelpWindow::homePage().fileName()};
    for (const QUrl& page : pages) {
        for (const HelpLink& link : helpPageLinks(pageText(page))) {
            const QUrl target = page.resolved(QUrl(link.href));
            if (target.fileName() != page.fileName())
                reached.insert(target.fileName());
        }
    }
    for (const QUrl& page : pages)
        EXPECT_TRUE(reached.contains(page.fileName())) << page.fileName().toStdString();
}

TEST(HelpManualTest, LinksAndAnchorsAreReadAsTheBrowserReadsThem)
{
    const QString html = QStringLiteral("<h2><a name=\"top\">Top</a></h2><p>See <a href=\"b.html#x\">the <b>other</b> "
                                        "page</a> and <a href=\"#top\">here</a>.</p><h3 id=\"sub\">Sub</h3>");
    const auto links = helpPageLinks(html);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].text, QStringLiteral("the other page"));
    EXPECT_EQ(links[0].href, QStringLiteral("b.html#x"));
    EXPECT_EQ(links[1].href, QStringLiteral("#top"));
    const QStringList anchors = helpPageAnchors(html);
    EXPECT_TRUE(anchors.contains(QStringLiteral("top")));
}

// The contents list takes each page once, and not the cross-references into
// a page that the contents page may hold besides.
TEST(HelpManualTest, ContentsTopicsAreTheWholePagesEachOnce)
{
    const QString html
        = QStringLiteral("<ul><li><a href=\"a.html\">A</a></li><li><a href=\"b.html\">B</a></li></ul>"
                         "<p>See <a href=\"a.html#part\">part of A</a> and <a href=\"b.html\">B again</a>.</p>");
    const auto topics = helpContentsTopics(html);
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].text, QStringLiteral("A"));
    EXPECT_EQ(topics[1].text, QStringLiteral("B"));
}

} // namespace
} // namespace qiv
