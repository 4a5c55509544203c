#include "MainStatusBar.h"

#include "core/MainLogic.h"
#include "dialogs/Twips.h"
#include "store/BrowseCursor.h"

#include <QLabel>
#include <QStatusBar>
#include <QStringList>

#include <algorithm>

namespace qiv {

namespace {

struct PanelDef
{
    const char* key;
    int widthTw; // 0 = the toolkit's default
};

const PanelDef kPanels[] = {
    {"Entry", 1500},
    {"CatName", 0},
    {"Deleted", 1200},
    {"Sorted", 1300},
    {"RptDest", 1600},
    {"PrintJob", 1300},
    {"SearchMode", 0},
};

// How long a note covers the status panels.
constexpr int kNoteMs = 6000;

// The texts a panel can show that may be its widest.
QStringList widestPanelTexts(const QString& key, const QFontMetrics& fm)
{
    QStringList texts;
    if (key == QLatin1String("Entry")) {
        // Entry numbers of up to 8 digits, in the widest digit of the font.
        QChar digit = QLatin1Char('0');
        for (char c = '1'; c <= '9'; ++c)
            if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(digit))
                digit = QLatin1Char(c);
        texts << QStringLiteral("Entry # ") + QString(8, digit) << QString::fromLatin1(kCatalogFullPanel);
    } else if (key == QLatin1String("CatName")) {
        texts << QStringLiteral("WWWWWWWW"); // a name of 8 characters
    } else if (key == QLatin1String("Deleted")) {
        texts << QStringLiteral("SEE MEMO") << QStringLiteral("DELETED");
    } else if (key == QLatin1String("Sorted")) {
        texts << QStringLiteral("UNSORTED") << QStringLiteral("SORTED");
    } else if (key == QLatin1String("RptDest")) {
        for (int dest = 0; dest <= 4; ++dest)
            texts << QString::fromStdString(reportDestText(dest));
    } else if (key == QLatin1String("PrintJob")) {
        texts << QString::fromLatin1(kPageOpenPanel);
    } else if (key == QLatin1String("SearchMode")) {
        for (int mode = BrowseEdit; mode <= BrowseFindDeleted; ++mode)
            texts << QString::fromStdString(browseModeText(mode));
    }
    return texts;
}

} // namespace

MainStatusBar::MainStatusBar(QStatusBar* bar)
    : m_bar(bar)
{
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (const PanelDef& p : kPanels) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("panel") + QLatin1String(p.key));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Not permanent: a note (showNote) takes the whole bar for a while.
        bar->addWidget(label, p.widthTw > 0 ? 0 : 1);
        m_panels.insert(QLatin1String(p.key), label);
    }
    fitPanels();
}

void MainStatusBar::fitPanels()
{
    // Each panel is as wide as designed, or as its widest text needs in the
    // font in use, whichever is more.
    for (const PanelDef& p : kPanels) {
        QLabel* label = m_panels.value(QLatin1String(p.key));
        const QString text = label->text();
        int width = twipsToPx(p.widthTw > 0 ? p.widthTw : 1300);
        for (const QString& widest : widestPanelTexts(QLatin1String(p.key), label->fontMetrics())) {
            label->setText(widest);
            width = std::max(width, label->sizeHint().width());
        }
        label->setText(text);
        if (p.widthTw > 0)
            label->setFixedWidth(width);
        else
            label->setMinimumWidth(width);
    }
}

void MainStatusBar::setPanel(const QString& key, const QString& text)
{
    m_bar->clearMessage();
    if (QLabel* l = m_panels.value(key))
        l->setText(text);
}

void MainStatusBar::setPanelTip(const QString& key, const QString& tip)
{
    if (QLabel* l = m_panels.value(key))
        l->setToolTip(tip);
}

QString MainStatusBar::panel(const QString& key) const
{
    const QLabel* l = m_panels.value(key);
    return l ? l->text() : QString();
}

void MainStatusBar::showNote(const QString& note)
{
    m_bar->showMessage(note, kNoteMs);
}

QString MainStatusBar::note() const
{
    return m_bar->currentMessage();
}

void MainStatusBar::repaint()
{
    m_bar->repaint();
}

} // namespace qiv
