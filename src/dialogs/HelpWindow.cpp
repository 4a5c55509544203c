/*
 * A help window that shows manual pages stored as Qt resources, beside a list of topics. The list
 * is built from the links of the home page: helpPageLinks walks the page's text fragments through
 * QTextDocument, and helpContentsTopics keeps one entry per page. Every link, whether clicked in
 * the browser or chosen in the list, passes through followLink, which only opens qrc pages. After
 * each change of page markContentsRow selects the matching topic. showFor keeps a single window
 * per owner and brings it to the front.
 */
#include "HelpWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace qiv {

namespace {

// Name by which showFor finds an existing window among the owner's direct children.
constexpr const char* kObjectName = "HelpWindow";

QString readPage(const QUrl& page)
{
    // The path of a qrc URL behind ':' is the resource path, so qrc:/help/QIVHELP.html reads
    // :/help/QIVHELP.html; a missing page gives an empty text and so no topics.
    QFile file(QLatin1Char(':') + page.path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Calls `visit` with each run of text of the page, in order.
template <typename Visit> void forEachFragment(const QString& html, Visit visit)
{
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                visit(it.fragment());
}

// The same page, whatever anchor it was shown at.
QUrl withoutFragment(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

} // namespace

std::vector<HelpLink> helpPageLinks(const QString& html)
{
    std::vector<HelpLink> links;
    // Whether the previous fragment belonged to a link; a fragment without a link ends it, so two
    // links to the same page with plain text between them stay separate.
    bool continuing = false;
    forEachFragment(html, [&](const QTextFragment& fragment) {
        const QString href = fragment.charFormat().anchorHref();
        if (href.isEmpty()) {
            continuing = false;
            return;
        }
        // A link whose text changes its look inside is read in pieces.
        if (continuing && links.back().href == href)
            links.back().text += fragment.text();
        else
            links.push_back({fragment.text(), href});
        continuing = true;
    });
    for (HelpLink& link : links)
        link.text = link.text.simplified();
    return links;
}

QStringList helpPageAnchors(const QString& html)
{
    QStringList anchors;
    forEachFragment(html, [&](const QTextFragment& fragment) { anchors += fragment.charFormat().anchorNames(); });
    return anchors;
}

std::vector<HelpLink> helpContentsTopics(const QString& html)
{
    std::vector<HelpLink> topics;
    QStringList seen;
    for (const HelpLink& link : helpPageLinks(html)) {
        // Links with '#' (to a spot within a page) are left out, and a page linked twice keeps the
        // text of its first link.
        if (link.href.contains(QLatin1Char('#')) || seen.contains(link.href))
            continue;
        seen += link.href;
        topics.push_back(link);
    }
    return topics;
}

QUrl HelpWindow::homePage()
{
    return QUrl(QStringLiteral("qrc:/help/QIVHELP.html"));
}

HelpWindow* HelpWindow::showFor(QWidget* owner)
{
    // owner is dereferenced here, so it must not be null.
    auto* help = owner->findChild<HelpWindow*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    if (!help)
        help = new HelpWindow(owner);
    // showNormal also restores a minimised window before it is raised.
    help->showNormal();
    help->raise();
    help->activateWindow();
    return help;
}

HelpWindow::HelpWindow(QWidget* owner, const QUrl& home)
    : QWidget(owner, Qt::Window)
    , m_browser(new QTextBrowser(this))
    , m_contents(new QListWidget(this))
    , m_back(new QPushButton(tr("< &Back"), this))
    , m_forward(new QPushButton(tr("&Forward >"), this))
    , m_home(new QPushButton(tr("&Home"), this))
{
    setObjectName(QLatin1String(kObjectName));
    // Closing destroys the window, so the next showFor builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("QIVANTA Your Holdings - Help"));
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_contents->setObjectName(QStringLiteral("lstContents"));
    m_back->setObjectName(QStringLiteral("cmdBack"));
    m_forward->setObjectName(QStringLiteral("cmdForward"));
    m_home->setObjectName(QStringLiteral("cmdHome"));

    // Every link goes through followLink, which keeps the browser within the
    // manual.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    // sourceChanged also fires on Back, Forward and Home, so the marked row follows those too.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::markContentsRow);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    // The topic's URL is kept in the item's UserRole; Enter or a double-click and a single click
    // all open it.
    connect(m_contents, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* item) { followLink(item->data(Qt::UserRole).toUrl()); });
    connect(m_contents, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { followLink(item->data(Qt::UserRole).toUrl()); });
    // Disabled until the browser reports history to move through.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(m_home);
    buttons->addStretch();
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter);

    // The list is filled before the first page is set, so markContentsRow has rows to search from
    // the very first sourceChanged.
    fillContents(home);
    m_browser->setSource(home);

    // Room for a page of text beside the contents, within the screen.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Example: an available area of 1920 by 1040 gives min(960, 1728) = 960 wide and min(720, 884)
    // = 720 high.
    resize(std::min(960, room.width() * 9 / 10), std::min(720, room.height() * 85 / 100));
    move(room.center() - rect().center());
    // The contents as wide as their longest topic, up to a third of the
    // window.
    const int contentsWidth
        = std::min(m_contents->sizeHintForColumn(0) + 2 * m_contents->frameWidth() + 8, width() / 3);
    splitter->setSizes({contentsWidth, width() - contentsWidth});
}

void HelpWindow::followLink(const QUrl& link)
{
    // Relative to the shown page; an anchor of the same page only scrolls,
    // and each step goes into the history that Back walks.
    const QUrl target = m_browser->source().resolved(link);
    // Targets outside the resources, such as web or mail links, are ignored.
    if (target.scheme() == QLatin1String("qrc"))
        m_browser->setSource(target);
}

void HelpWindow::fillContents(const QUrl& home)
{
    for (const HelpLink& link : helpContentsTopics(readPage(home))) {
        auto* item = new QListWidgetItem(link.text, m_contents);
        // Resolving against the home page gives full qrc URLs, the form markContentsRow compares
        // with the browser's source.
        item->setData(Qt::UserRole, home.resolved(QUrl(link.href)));
    }
}

void HelpWindow::markContentsRow(const QUrl& shown)
{
    // The row of the shown topic; the home page itself has none.
    const QSignalBlocker quiet(m_contents);
    // No row is marked when the shown page has no topic, as for the home page.
    m_contents->setCurrentRow(-1);
    for (int row = 0; row < m_contents->count(); ++row) {
        const QUrl topic = m_contents->item(row)->data(Qt::UserRole).toUrl();
        // A topic with an anchor must match exactly; one without matches its page at any anchor,
        // so qrc:/help/b.html marks its row when qrc:/help/b.html#x is shown.
        if (topic == shown || (!topic.hasFragment() && withoutFragment(shown) == topic)) {
            m_contents->setCurrentRow(row);
            return;
        }
    }
}

} // namespace qiv
