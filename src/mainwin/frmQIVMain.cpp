#include "frmQIVMain.h"

#include "FieldScreen.h"
#include "core/KeyCodes.h"
#include "core/MainLogic.h"
#include "dialogs/Palette.h"
#include "dialogs/Printer.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"
#include "media/SendKeys.h"
#include "platform/CodePage.h"
#include "reports/ReportCommands.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qiv {

frmQIVMain::frmQIVMain(const MainPieces& pieces, QWidget* parent)
    : QMainWindow(parent)
    , m_pieces(pieces)
{
    setObjectName(QStringLiteral("frmQIVMain"));
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(8.25);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    SetDisabledTextColours(pal);
    setPalette(pal);

    buildMenus(menuBar(), palette(), m_widgets);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_buttonRow = buildButtonRow(this, m_widgets);
    layout->addWidget(m_buttonRow);
    m_scroll = new QScrollArea(central);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_screen = new FieldScreen(m_pieces.fonts, m_scroll);
    m_scroll->setWidget(m_screen);
    m_scroll->setWidgetResizable(true);
    layout->addWidget(m_scroll, 1);
    setCentralWidget(central);
    m_status = std::make_unique<MainStatusBar>(statusBar());
    wireCommands();
    // View > Search, the speed searches and the two search buttons run the
    // real search; tests may put a stand-in in its place.
    setRunSearch([this] { RunSearch(); });
    m_playMacro = [this](int keyCode) { PlayMacroKey(m_pieces.macros, keyCode); };
    resize(twipsToPx(9510), twipsToPx(6480));
}

frmQIVMain::~frmQIVMain() = default;

bool frmQIVMain::trigger(Command command)
{
    QAction* a = action(command);
    if (!a || !m_commands.isEnabled(command))
        return false;
    a->trigger();
    return true;
}

ScreenTexts frmQIVMain::screenTexts() const
{
    ScreenTexts t;
    for (int i = 0; i < kFieldCount; ++i)
        t[static_cast<size_t>(i)] = toAnsi(m_screen->box(i)->text());
    return t;
}

void frmQIVMain::setBoxText(int field, const std::string& text)
{
    m_screen->box(field)->setText(fromAnsi(text));
}

void frmQIVMain::ResetSpeedMenus()
{
    for (size_t k = 0; k < kSpeedCommands.size(); ++k) {
        action(kSpeedCommands[k])->setVisible(false);
        m_speedSearchField[k] = -1;
    }
}

void frmQIVMain::FieldScreenSetup()
{
    ResetSpeedMenus();
    const std::vector<int> speed = m_screen->FieldScreenSetup(m_pieces.catalog);
    for (size_t k = 0; k < speed.size() && k < 3; ++k) {
        m_speedSearchField[k] = speed[k];
        QAction* a = action(kSpeedCommands[k]);
        a->setText(QStringLiteral("Search for ") + m_screen->label(speed[k])->text());
        a->setVisible(true);
    }
    fitToFieldScreen();
}

void frmQIVMain::fitToFieldScreen()
{
    // The window takes its designed size, grown as far as the screen allows
    // so that every row of the catalogue is seen without scrolling; beyond
    // that the field screen scrolls.
    const QSize inner = m_screen->minimumSize();
    const int height = menuBar()->sizeHint().height() + m_buttonRow->height() + statusBar()->sizeHint().height()
        + inner.height() + 4;
    const int width = std::max(inner.width(), m_buttonRow->minimumWidth()) + 4;
    QSize wanted = QSize(width, height).expandedTo(QSize(twipsToPx(9510), twipsToPx(6480)));
    if (const QScreen* sc = screen())
        wanted = wanted.boundedTo(sc->availableGeometry().size() - QSize(16, 48));
    if (wanted != size()) {
        resize(wanted);
        CenterForm(this);
    }
}

void frmQIVMain::txtFieldData_KeyPress(int index)
{
    m_screen->box(m_screen->nextShownBox(index))->setFocus();
}

void frmQIVMain::txtFieldData_GotFocus(int index)
{
    m_focusedField = index;
}

void frmQIVMain::focusFirstShownBox()
{
    FieldBox* b = m_screen->firstShownBox();
    if (!b)
        return;
    // Remembered here and not only when the box gets the focus: while another
    // window (the "Saving..." window, a dialog) is the active one the box
    // gets no focus event, and the activation that follows must give the
    // caret to this box, not to the one remembered before.
    m_focusedField = b->index();
    b->setFocus();
}

void frmQIVMain::mnuFPrintSetup_Click()
{
    PrintSetup(this, m_pieces.printer, m_pieces.program);
}

void frmQIVMain::mnuFEjectPage_Click()
{
    // A note names where the page went: a PDF file is not seen come out.
    const std::string where = m_pieces.printer.activeJob() ? m_pieces.printer.outputText() : std::string();
    if (EndDoc(m_pieces.printer) && !where.empty())
        showNote(fromAnsi("The page went to " + where + "."));
}

void frmQIVMain::showPrintJob(bool open)
{
    setPanel(Panel::PrintJob, open ? QString::fromLatin1(kPageOpenPanel) : QString());
    m_status->setPanelTip(Panel::PrintJob,
        open ? fromAnsi("A printed page is open on " + m_pieces.printer.outputText()
            + "; File > Eject Page finishes it, and what is printed next joins it until then.")
             : QString());
}

void frmQIVMain::bringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

void frmQIVMain::closeEvent(QCloseEvent* event)
{
    // A long operation has the window disabled; it ends before the program.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // Typing not yet stored is saved, given up or kept on the screen.
    if (!m_unloaded && !confirmLeaveEntry()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmQIVMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && m_status)
        m_status->fitPanels();
    // Coming back to the window gives the box that last had the focus its
    // block caret again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded) {
        FieldBox* b = m_screen->box(m_focusedField);
        if (b && b->isVisible())
            b->setFocus();
    }
    QMainWindow::changeEvent(event);
}

void frmQIVMain::keyPressEvent(QKeyEvent* event)
{
    // A key that a field box did not take comes up here after the preview
    // already saw it; it must not start its command twice.
    const bool previewed = event == m_previewedKey && event->timestamp() == m_previewedTime;
    m_previewedKey = nullptr;
    if (previewed || !eventFilter(this, event))
        QMainWindow::keyPressEvent(event);
}

bool frmQIVMain::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees every key stroke before the box that has the focus.
    if (event->type() == QEvent::KeyPress && isEnabled()) {
        auto* key = static_cast<QKeyEvent*>(event);
        m_previewedKey = key;
        m_previewedTime = key->timestamp();
        const Qt::KeyboardModifiers mods = key->modifiers();
        const int code = virtualKeyFor(key->key(), mods & Qt::KeypadModifier, key->nativeScanCode());
        const int shift = shiftBitsFor(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
        Form_KeyDown(code, shift);
        // Ctrl+F3 is the window's own; Alt with a key types no character
        // into a box here (menu access keys never reach this point), since
        // the macro playback types instead.
        const bool ctrlF3 = (shift & CtrlMask) && code == VK_F3;
        const bool altKey = (shift & AltMask) && code != VK_ALT;
        if (ctrlF3 || (altKey && watched != this))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmQIVMain::Form_KeyDown(int keyCode, int shift)
{
    // Alt with a key goes to the macro playback; the key stroke is not
    // swallowed. Both tests run for every key, so Ctrl+Alt+F3 plays the
    // macro and then copies the field.
    if ((shift & AltMask) && keyCode != VK_ALT && keyCode != 0 && m_playMacro)
        m_playMacro(keyCode);
    if (shift & CtrlMask) {
        if (keyCode == VK_F3 && !m_pieces.catalog.CatName.empty())
            CopyFieldFromLast();
        else if (keyCode == VK_PAGEDOWN)
            trigger(Command::VShowBMP);
    }
}

} // namespace qiv
