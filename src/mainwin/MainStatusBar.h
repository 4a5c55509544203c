#pragma once
// The status bar of the main window: seven panels (the entry's number, the
// catalogue, Deleted, Sorted, the report destination, whether a printed
// page is still open and the search mode), and a note that covers them for
// a few seconds.

#include "core/Panels.h"

#include <QString>

#include <array>

class QLabel;
class QStatusBar;

namespace qiv {

class MainStatusBar
{
public:
    // Puts the panels on `bar`, each as wide as its widest text needs.
    explicit MainStatusBar(QStatusBar* bar);

    // Widens the panels again for the font in use.
    void fitPanels();
    // A panel's text; a command that changes what the panels say brings
    // them back at once from under a note.
    void setPanel(Panel panel, const QString& text);
    // The tip a panel shows under the mouse; empty: none.
    void setPanelTip(Panel panel, const QString& tip);
    QString panel(Panel panel) const;
    void showNote(const QString& note);
    // The note shown now; empty when the panels show.
    QString note() const;
    void repaint();

private:
    QStatusBar* m_bar;
    std::array<QLabel*, kPanelCount> m_panels {};
};

} // namespace qiv
