#include "MainStatusBar.h"

#include "core/MainLogic.h"
#include "dialogs/Twips.h"
#include "store/BrowseCursor.h"
#include "store/ProgramSettings.h"

#include <QLabel>
#include <QStatusBar>
#include <QStringList>

#include <algorithm>

namespace qiv {

namespace {

// How long a note covers the status panels.
constexpr int kNoteMs = 6000;

// The texts a panel can show that may be its widest.
QStringList widestPanelTexts(Panel panel, const QFontMetrics& fm)
{
    QStringList texts;
    switch (panel) {
    case Panel::Entry: {
        // Entry numbers of up to 8 digits, in the widest digit of the font.
        QChar digit = QLatin1Char('0');
        for (char c = '1'; c <= '9'; ++c)
            if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(digit))
                digit = QLatin1Char(c);
        texts << QStringLiteral("Entry # ") + QString(8, digit) << QString::fromLatin1(kCatalogFullPanel);
        break;
    }
    case Panel::CatName: texts << QStringLiteral("WWWWWWWW"); break; // a name of 8 characters
    case Panel::Deleted: texts << QStringLiteral("SEE MEMO") << QStringLiteral("DELETED"); break;
    case Panel::Sorted: texts << QStringLiteral("UNSORTED") << QStringLiteral("SORTED"); break;
    case Panel::RptDest:
        for (int dest = DestMainWindow; dest <= DestDBase; ++dest)
            texts << QString::fromStdString(reportDestText(dest));
        break;
    case Panel::PrintJob: texts << QString::fromLatin1(kPageOpenPanel); break;
    case Panel::SearchMode:
        for (int mode = BrowseEdit; mode <= BrowseFindDeleted; ++mode)
            texts << QString::fromStdString(browseModeText(mode));
        break;
    }
    return texts;
}

} // namespace

MainStatusBar::MainStatusBar(QStatusBar* bar)
    : m_bar(bar)
{
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (const PanelDef& p : panelTable()) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(p.objectName.data(), static_cast<qsizetype>(p.objectName.size())));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Not permanent: a note (showNote) takes the whole bar for a while.
        bar->addWidget(label, p.widthTw > 0 ? 0 : 1);
        m_panels[indexOf(p.panel)] = label;
    }
    fitPanels();
}

void MainStatusBar::fitPanels()
{
    // Each panel is as wide as designed, or as its widest text needs in the
    // font in use, whichever is more.
    for (const PanelDef& p : panelTable()) {
        QLabel* label = m_panels[indexOf(p.panel)];
        const QString text = label->text();
        int width = twipsToPx(p.widthTw > 0 ? p.widthTw : 1300);
        for (const QString& widest : widestPanelTexts(p.panel, label->fontMetrics())) {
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

void MainStatusBar::setPanel(Panel panel, const QString& text)
{
    m_bar->clearMessage();
    m_panels[indexOf(panel)]->setText(text);
}

void MainStatusBar::setPanelTip(Panel panel, const QString& tip)
{
    m_panels[indexOf(panel)]->setToolTip(tip);
}

QString MainStatusBar::panel(Panel panel) const
{
    return m_panels[indexOf(panel)]->text();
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
