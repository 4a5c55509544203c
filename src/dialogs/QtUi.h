#pragma once
// The real user interface: message boxes, the beep, the name, number and
// file prompts, the gauge window, the busy pointer and the message loop, all
// on Qt widgets. The program installs one at start-up:
//     qiv::QtUi qtUi;
//     qiv::setUi(&qtUi);

#include "frmGauge.h"

#include "platform/UserInterface.h"

#include <QPointer>

#include <string>

class QWidget;

namespace qiv {

class QtUi : public UserInterface
{
public:
    QtUi();
    ~QtUi() override;

    int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title) override;
    void beep() override;
    std::optional<std::string> askName(const NamePrompt& prompt) override;
    std::optional<std::string> askNumber(const NumberPrompt& prompt) override;
    std::optional<std::string> askOpenFile(const OpenFilePrompt& prompt) override;
    void showGauge(int upperBound, const std::string& message, bool cancelEnabled) override;
    void setGaugeValue(int value) override;
    void hideGauge() override;
    void doEvents() override;
    void setBusyPointer(bool busy) override;

    // The title of a message box that has none of its own: the program's
    // title (Windows-1252). Without one the window system would name the box
    // after the executable.
    void setDefaultTitle(const std::string& title) { m_defaultTitle = title; }

    // The gauge window while it is up, else nullptr.
    frmGauge* gauge() const { return m_gauge; }
    bool busyPointer() const { return m_busy; }

    // The window a modal prompt belongs to: the active one, never the gauge.
    static QWidget* dialogParent();

private:
    QPointer<frmGauge> m_gauge;
    bool m_busy = false;
    std::string m_defaultTitle;
};

} // namespace qiv
