// Start-up and shut-down of the main window, and the commands of the
// program's frame: Exit, Set Security Code, Help and About.

#include "FieldScreen.h"
#include "PicSoundCommands.h"
#include "StartupSteps.h"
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
#include "store/StartupCatalog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace qiv {

namespace {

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

bool frmQIVMain::Form_Load()
{
    const CatalogSession& s = m_pieces.catalog;
    ProgramSettings& program = m_pieces.program;
    setWindowTitle(QString::fromLatin1(kMainCaption));
    m_pieces.search.SearchCriteria.clear();
    m_pieces.search.AlphaStartCriteria.clear();
    m_pieces.search.AlphaEndCriteria.clear();
    program.PaperType = 0;
    m_pieces.cursor.IndexHandle = -1;
    ResetSpeedMenus();
    CenterForm(this);
    InitPaths(program, m_pieces.catalog, m_pieces.macros);
    // The reports print on the program's printer, ask for titles over this
    // window and show a new destination in its status bar.
    m_reportPrinter = InstallReportWindows(
        this, program, m_pieces.printer, m_pieces.reports.Output, [window = QPointer<frmQIVMain>(this)](int dest) {
            if (window)
                window->setPanel(Panel::RptDest, QString::fromStdString(reportDestText(dest)));
        });
    // The status bar shows while a print job holds a page open.
    m_pieces.printer.setJobListener([window = QPointer<frmQIVMain>(this)](bool open) {
        if (window)
            window->showPrintJob(open);
    });
    program.ReportDest = GetReportDest(program);
    InitFontMetrics(m_pieces.fonts, font());
    LoadLockFile(program);
    if (!runSecurityGate())
        return false;
    program.SoundEnabled = true;
    program.SearchMode = GetSearchMode(program);

    // From here on a step that fails is skipped and the start goes on.
    if (m_startPictureMs > 0) {
        frmStart start(this, m_startPictureMs);
        start.exec();
    }
    BusyRun busy;
    m_screen->createRows();
    ConnectPicSoundClicks(*this, m_pieces.catalog, program);
    for (int i = 0; i < kFieldCount; ++i) {
        FieldBox* box = m_screen->box(i);
        box->installEventFilter(this);
        connect(box, &FieldBox::enterPressed, this, &frmQIVMain::txtFieldData_KeyPress);
        connect(box, &FieldBox::focused, this, &frmQIVMain::txtFieldData_GotFocus);
        connect(box, &FieldBox::unstorableRefused, this, &frmQIVMain::showNote);
        if (isReadOnlyRun(program))
            SetReadOnly(box);
    }
    if (const std::string refused = OpenCurrentCatalog(program, m_pieces.catalog); !refused.empty()) {
        // The last catalogue is there but was refused: say why, once,
        // rather than starting as if there were none.
        if (const std::string& why = m_pieces.catalog.OpenRefusal; !why.empty())
            MsgBox("The catalog " + refused + " could not be opened. " + why, MsgButtons::OK, MsgIcon::Exclamation);
    }
    if (s.CatName.empty()) {
        DisableCatalogCommands();
        setPanel(Panel::Sorted, QString());
        fitToFieldScreen(); // the empty screen needs no scrolling either
    } else {
        CheckSelectedReportFormat(m_pieces.catalog, program.ProgDir, m_pieces.reports.Current);
        if (FileExists(catalogPath(s.DataDir, s.CatName, ".MCR")))
            LoadMacros(m_pieces.macros, s);
        FieldScreenSetup();
        setPanel(Panel::Sorted, s.CatSettings.Sorted == 1 ? QStringLiteral("SORTED") : QStringLiteral("UNSORTED"));
    }
    setPanel(Panel::CatName, QString::fromStdString(s.CatName));
    setPanel(Panel::RptDest, QString::fromStdString(reportDestText(program.ReportDest)));
    applyCommandState();
    mnuEEraseScreen_Click();
    // A read-only run shows the last entry rather than an empty new one.
    if (isReadOnlyRun(program))
        mnuVPrevious_Click();
    busy.end();
    m_loaded = true;
    // The key indexes are opened once the window is up, not before it: the
    // first Save then finds them ready.
    new AfterFirstPaint(this, [&st = s] {
        if (!st.CatName.empty())
            PrepareKeyIndexes(st.DataDir, st.CatName, st.Fields);
    });
    return true;
}

bool frmQIVMain::runSecurityGate()
{
    switch (askSecurityGate(m_pieces.program)) {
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
    markReadOnlyRun(m_pieces.program);
    m_commands.lockReadOnly();
    applyCommandState();
}

void frmQIVMain::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    EndDoc(m_pieces.printer); // a print job in progress ends with the program
    m_pieces.printer.setJobListener({});
    CloseSoundPlayer();
    BrowseCursor& cursor = m_pieces.cursor;
    if (cursor.IndexHandle > -1) {
        // The browse index only reads: closing it has nothing to lose.
        static_cast<void>(NdxClose(cursor.IndexHandle));
        cursor.IndexHandle = -1;
    }
    if (!m_pieces.catalog.CatName.empty())
        CloseCatalogAtShutDown(m_pieces.catalog);
}

void frmQIVMain::mnuFExit_Click()
{
    close();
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
