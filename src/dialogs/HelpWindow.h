#pragma once
// The program's help window: the user's manual built into the program as Qt
// resources, shown in a text browser beside a contents list, with Back,
// Forward and Home. It is not modal, and a window keeps one of them: asking
// again raises the one already open. Links that lead out of the manual are
// not followed, so the browser never leaves it.

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <vector>

class QListWidget;
class QPushButton;
class QTextBrowser;

namespace qiv {

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // The manual's first page, with its table of contents.
    static QUrl homePage();
    // Shows the help window that belongs to `owner`, making it first when
    // there is none yet, and brings it to the front.
    static HelpWindow* showFor(QWidget* owner);

    // A window over `owner` (may be null) that opens at `home`.
    explicit HelpWindow(QWidget* owner, const QUrl& home = homePage());

    // Follows a link of the shown page as a click on it does: within the
    // manual it shows its target, anything else is left alone.
    void followLink(const QUrl& link);

    QTextBrowser* browser() const { return m_browser; }
    QListWidget* contents() const { return m_contents; }

private:
    void fillContents(const QUrl& home);
    void markContentsRow(const QUrl& shown);

    QTextBrowser* m_browser;
    QListWidget* m_contents;
    QPushButton* m_back;
    QPushButton* m_forward;
    QPushButton* m_home;
};

// A link of a help page: its text and its target as written.
struct HelpLink
{
    QString text;
    QString href;
};

// The links of a help page in their order, and the anchors that links can
// lead to, both as the text browser reads the page.
std::vector<HelpLink> helpPageLinks(const QString& html);
QStringList helpPageAnchors(const QString& html);
// The topics of a contents page: its links to whole pages, each page once,
// in their order (links into a page, to an anchor, are cross-references).
std::vector<HelpLink> helpContentsTopics(const QString& html);

} // namespace qiv
