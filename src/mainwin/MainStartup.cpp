// Start-up and shut-down of the main window, and the commands of the
// program's frame: Exit, Set Security Code, Help and About.

#include "FieldScreen.h"
#include "PicSoundCommands.h"
#include "core/FrameWrites.h"
#include "core/MainLogic.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/Printer.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"
#include "frmAbout.h"
#include "frmQIVMain.h"
#include "frmStart.h"
#include "media/core/Macros.h"
#include "platform/CodePage.h"
#include "platform/IndexEngine.h"
#include "platform/ProgramDir.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "reports/ReportCommands.h"
#include "reports/core/ReportFormat.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "store/Prompts.h"
#include "store/SafeOpen.h"
#include "store/State.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace qiv {

namespace {
int g_startPictureMs = 7000;

// Runs a call once, after the window has first been painted, so that work
// which can wait does not hold back the first sight of the window.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget* window, std::function<void()> call)
        : QObject(window)
        , m_call(std::move(call))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), m_call);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_call;
};
} // namespace

void frmQIVMain::setStartPictureMs(int ms)
{
    g_startPictureMs = ms;
}

bool frmQIVMain::Form_Load()
{
    ProgramState& s = state();
    setWindowTitle(QString::fromLatin1(kMainCaption));
    s.SearchCriteria.clear();
    s.AlphaStartCriteria.clear();
    s.AlphaEndCriteria.clear();
    s.PaperType = 0;
    s.IndexHandle = -1;
    ResetSpeedMenus();
    CenterForm(this);
    InitPaths();
    // The reports print on the program's printer, ask for titles over this
    // window and show a new destination in its status bar.
    InstallReportWindows(this, [window = QPointer<frmQIVMain>(this)](int dest) {
        if (window)
            window->setPanel(QStringLiteral("RptDest"), QString::fromStdString(reportDestText(dest)));
    });
    s.ReportDest = GetReportDest();
    InitFontMetrics();
    LoadLockFile();
    if (!runSecurityGate())
        return false;
    s.SoundEnabled = true;
    s.SearchMode = GetSearchMode();

    // From here on a step that fails is skipped and the start goes on.
    if (g_startPictureMs > 0) {
        frmStart start(this, g_startPictureMs);
        start.exec();
    }
    SetBusyPointer();
    m_screen->createRows();
    ConnectPicSoundClicks(*this);
    for (int i = 0; i < kFieldCount; ++i) {
        FieldBox* box = m_screen->box(i);
        box->installEventFilter(this);
        connect(box, &FieldBox::enterPressed, this, &frmQIVMain::txtFieldData_KeyPress);
        connect(box, &FieldBox::focused, this, &frmQIVMain::txtFieldData_GotFocus);
        connect(box, &FieldBox::unstorableRefused, this, &frmQIVMain::showNote);
        if (isReadOnlyRun())
            SetReadOnly(box);
    }
    if (const std::string refused = OpenCurrentCatalog(); !refused.empty()) {
        // The last catalogue is there but was refused: say why, once,
        // rather than starting as if there were none.
        if (const std::string why = OpenCatalogRefusal(); !why.empty())
            MsgBox("The catalog " + refused + " could not be opened. " + why, MsgButtons::OK, MsgIcon::Exclamation);
    }
    if (s.CatName.empty()) {
        DisableCatalogCommands();
        setPanel(QStringLiteral("Sorted"), QString());
        fitToFieldScreen(); // the empty screen needs no scrolling either
    } else {
        CheckSelectedReportFormat();
        if (FileExists(catalogPath(s.DataDir, s.CatName, ".MCR")))
            LoadMacros();
        FieldScreenSetup();
        setPanel(QStringLiteral("Sorted"),
            s.CatSettings.Sorted == 1 ? QStringLiteral("SORTED") : QStringLiteral("UNSORTED"));
    }
    setPanel(QStringLiteral("CatName"), QString::fromStdString(s.CatName));
    setPanel(QStringLiteral("RptDest"), QString::fromStdString(reportDestText(s.ReportDest)));
    applyCommandState();
    mnuEEraseScreen_Click();
    // A read-only run shows the last entry rather than an empty new one.
    if (isReadOnlyRun())
        mnuVPrevious_Click();
    ClearBusyPointer();
    QCoreApplication::processEvents();
    m_loaded = true;
    // The key indexes are opened once the window is up, not before it: the
    // first Save then finds them ready.
    new AfterFirstPaint(this, [] {
        const ProgramState& st = state();
        if (!st.CatName.empty())
            PrepareKeyIndexes(st.DataDir, st.CatName, st.Fields);
    });
    return true;
}

void frmQIVMain::InitPaths()
{
    InitIndexes();
    ProgramState& s = state();
    if (s.ProgDir.empty())
        setProgramDir(decideProgramDir(QCoreApplication::applicationDirPath().toStdString()));
    else
        setProgramDir(s.ProgDir);
    InitMacroKeys();
}

void frmQIVMain::InitFontMetrics()
{
    ProgramState& s = state();
    const QFontMetrics fm(font());
    // The widest printable character of the Windows code page.
    int widest = 0;
    for (int c = 0x20; c < 0x100; ++c) {
        const QString ch = fromAnsi(std::string(1, static_cast<char>(c)));
        if (!ch[0].isPrint())
            continue; // DEL and the five bytes the page leaves undefined
        widest = std::max(widest, fm.horizontalAdvance(ch));
    }
    s.CharMaxWidthPx = widest;
    s.CharMaxWidthTw = widest * TwipsPerPixel;
    s.CharAvgWidthTw = fm.averageCharWidth() * TwipsPerPixel;
    s.CharHeightTw = fm.height() * TwipsPerPixel;
    s.LineHeightTw = (fm.height() + 4) * TwipsPerPixel;
    s.DlgBaseUnitX = QFontMetrics(QApplication::font()).averageCharWidth();
}

bool frmQIVMain::runSecurityGate()
{
    const int code = state().LockData.SecurityCode;
    if (!gateAsks(code))
        return true;
    NumberPrompt prompt;
    prompt.caption = "Security Check";
    prompt.prompt = "Please Enter Password";
    prompt.passwordChar = '*';
    prompt.maxLength = 3;
    const auto answer = EnterNumber(prompt);
    switch (decideGate(code, answer)) {
    case GateResult::NoQuestion:
    case GateResult::FullUse: return true;
    case GateResult::ReadOnly: applyReadOnly(); return true;
    case GateResult::Denied:
        Beep();
        MsgBox("ACCESS DENIED!!!");
        m_unloaded = true; // nothing is written when access is denied
        return false;
    }
    return false;
}

void frmQIVMain::applyReadOnly()
{
    state().LockData.SecurityCode = -1;
    m_commands.lockReadOnly();
    applyCommandState();
}

void frmQIVMain::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    EndDoc(); // a print job in progress ends with the program
    CloseSoundPlayer();
    ProgramState& s = state();
    if (s.IndexHandle > -1) {
        // The browse index only reads: closing it has nothing to lose.
        static_cast<void>(NdxClose(s.IndexHandle));
        s.IndexHandle = -1;
    }
    if (!s.CatName.empty())
        CloseCatalogAtShutDown();
}

void frmQIVMain::mnuFExit_Click()
{
    close();
}

void frmQIVMain::mnuUSetSecurityCode_Click()
{
    NamePrompt prompt;
    prompt.caption = "Set Security Code";
    prompt.prompt = "Enter 3-Digit Number";
    prompt.maxLength = 3;
    prompt.tag = "0";
    const auto typed = EnterName(prompt);
    if (!typed)
        return;
    // The prompt lets letters through; such a text is no code and nothing
    // is stored for it.
    const auto code = parseSecurityCode(*typed);
    if (!code) {
        MsgBox("Invalid Code");
        return;
    }
    StoreSecurityCode(static_cast<int16_t>(*code));
}

void frmQIVMain::mnuHContents_Click()
{
    // The manual in the program's own help window; a second Contents raises
    // the one already open.
    HelpWindow::showFor(this);
}

void frmQIVMain::mnuHAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

} // namespace qiv
