#pragma once
// The main window: menus, the row of command buttons, the field screen and
// the status bar. Handlers keep the names of the commands they perform; the
// command controllers do the work behind them, on the pieces of the run's
// state the window was given, and the record work lives in core/.

#include "BrowsingCommands.h"
#include "EditingCommands.h"
#include "EntryScreen.h"
#include "MainMenus.h"
#include "MainPieces.h"
#include "MainStatusBar.h"
#include "MaintenanceCommands.h"
#include "RunCommands.h"
#include "StartupSteps.h"
#include "core/CommandState.h"
#include "core/EntryCommands.h"
#include "reports/ReportCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <array>
#include <functional>
#include <memory>

class QScrollArea;

namespace qiv {

class FieldScreen;

class frmQIVMain : public QMainWindow, public EntryScreen
{
    Q_OBJECT
public:
    // The window works on `pieces` for the whole run.
    explicit frmQIVMain(const MainPieces& pieces, QWidget* parent = nullptr);
    ~frmQIVMain() override;

    // Start-up. False when the security gate ended the program; the window
    // must then not be shown.
    bool Form_Load();
    // Shut-down writes; runs once, whatever closes the window.
    void Form_Unload();

    // File, Utilities and Help commands of the frame.
    void mnuFCatalogMaintenance_Click() { m_maintenance.catalogMaintenance(); }
    void mnuFExit_Click();
    void mnuFPrintSetup_Click();
    void mnuFEjectPage_Click();
    void mnuUSetSecurityCode_Click() { SetSecurityCode(m_pieces.program); }
    void mnuHContents_Click();
    void mnuHAbout_Click();

    // Entry editing (EditingCommands).
    void mnuESaveEntry_Click() { m_editing.saveScreen(); }
    void mnuEEraseScreen_Click() { m_editing.eraseScreen(); }
    void mnuEDeleteEntry_Click() { m_editing.deleteEntry(); }
    void mnuEUndeleteEntry_Click() { m_editing.undeleteEntry(); }
    bool mnuECopyPrev_Click() { return m_editing.copyPrevious(); } // true when an entry was copied
    void mnuECopyLast_Click() { m_editing.copyLast(); }
    void CopyFieldFromLast() { m_editing.copyFieldFromLast(); }
    SaveOutcome saveScreen() { return m_editing.saveScreen(); }
    bool confirmLeaveEntry() { return m_editing.confirmLeaveEntry(); }

    // Browsing (BrowsingCommands) and the View menu's own commands.
    void mnuVNext_Click() { m_browsing.next(); }
    void mnuVPrevious_Click() { m_browsing.previous(); }
    void mnuVSelNumber_Click() { m_browsing.selectNumber(); }
    void mnuVSpeed1_Click() { m_browsing.speedSearch(speedSearchField(0), m_runs.searchRun()); }
    void mnuVSpeed2_Click() { m_browsing.speedSearch(speedSearchField(1), m_runs.searchRun()); }
    void mnuVSpeed3_Click() { m_browsing.speedSearch(speedSearchField(2), m_runs.searchRun()); }
    void cmdAlpha_Click() { m_runs.alphaButton(); }
    void cmdSequential_Click() { m_runs.sequentialButton(); }
    // keyCode and shift as in core/KeyCodes.h.
    void Form_KeyDown(int keyCode, int shift);
    int speedSearchField(int k) const { return m_speedSearchField[static_cast<size_t>(k)]; }

    // The runs of the View menu and search and replace (RunCommands).
    void mnuVSearch_Click() { m_runs.search(); }
    void RunSearch() { m_runs.runSearch(); }
    void mnuVListRange_Click() { m_runs.listRange(); }
    void mnuVListAlpha_Click() { m_runs.listAlpha(); }
    void mnuVGlobalSearch_Click() { m_runs.globalSearch(); }
    void mnuVFindDeleted_Click() { m_runs.findDeleted(); }
    void mnuVReplace_Click() { m_runs.replace(); }
    // The search run, the search dialog (true when confirmed) and the macro
    // playback the window starts; tests put stand-ins of their own in place.
    void setRunSearch(std::function<void()> run)
    {
        m_runs.setRunSearch(std::move(run), m_commands);
        applyCommandState();
    }
    void setSearchDialog(std::function<bool()> dialog) { m_runs.setSearchDialog(std::move(dialog)); }
    void setMacroPlayback(std::function<void(int keyCode)> play) { m_playMacro = std::move(play); }

    // Field screen and status bar.
    void FieldScreenSetup() override;
    void DisplayEntry(const EntryRecord& entry) override;
    void ResetSpeedMenus();
    void DisableCatalogCommands() override
    {
        m_commands.DisableCatalogCommands();
        applyCommandState();
    }
    void EnableCatalogCommands() override
    {
        m_commands.EnableCatalogCommands();
        applyCommandState();
    }
    void setPanel(Panel panel, const QString& text) override { m_status->setPanel(panel, text); }
    QString panel(Panel panel) const { return m_status->panel(panel); }
    // The PrintJob panel: "PAGE OPEN" while the printer's job holds a page
    // (its tip names where the page goes), empty once it is ended.
    void showPrintJob(bool open);
    // A note across the status bar, over the panels, for a few seconds.
    void showNote(const QString& note) { m_status->showNote(note); }
    // The note shown now; empty when the panels show.
    QString note() const { return m_status->note(); }

    // The screen's texts in the core's code page.
    ScreenTexts screenTexts() const override;
    void setBoxText(int field, const std::string& text) override;

    // The menu item or button of a command; null when it has none.
    QAction* action(Command command) const override { return m_widgets.actions[indexOf(command)]; }
    QPushButton* button(Command command) const { return m_widgets.buttons[indexOf(command)]; }
    FieldScreen* fieldScreen() const override { return m_screen; }
    QWidget* dialogParent() override { return this; }
    void saveEntry() override { mnuESaveEntry_Click(); }
    void setItemEnabled(Command item, bool on) override
    {
        m_commands.setItemEnabled(item, on);
        applyCommandState();
    }
    bool commandEnabled(Command item) const override { return m_commands.isEnabled(item); }
    CommandState& commands() { return m_commands; }
    // Applies the command state to every menu, item and button.
    void applyCommandState() { qiv::applyCommandState(m_commands, m_widgets); }
    int focusedField() const override { return m_focusedField; }
    void focusFirstShownBox() override;
    void setWindowEnabled(bool on) override { setEnabled(on); }
    void repaintPanels() override { m_status->repaint(); }
    // Run the command behind a menu item, if it is enabled.
    bool trigger(Command command);

    // The single-instance hand-over: bring this window to the front.
    void bringToFront();

    // Start-up picture duration; tests shorten it.
    static void setStartPictureMs(int ms);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every menu item and button runs perform() with its command.
    void wireCommands();
    // What a command does (MainCommandHandlers.cpp): one case per command.
    void perform(Command command);
    bool runSecurityGate();
    void applyReadOnly();
    void txtFieldData_KeyPress(int index);
    void txtFieldData_GotFocus(int index);
    void showDeletedPanelFor(const EntryRecord& entry);
    void fitToFieldScreen();

    MainPieces m_pieces;
    InstalledPrinterDevice m_reportPrinter; // the reports' device over m_pieces.printer
    FieldScreen* m_screen = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_buttonRow = nullptr;
    CommandWidgets m_widgets;
    std::unique_ptr<MainStatusBar> m_status;
    CommandState m_commands;
    std::array<int, 3> m_speedSearchField {{-1, -1, -1}};
    int m_focusedField = 0;
    bool m_unloaded = false;
    bool m_loaded = false;
    const QKeyEvent* m_previewedKey = nullptr;
    ulong m_previewedTime = 0;
    std::function<void(int)> m_playMacro;
    EditingCommands m_editing {*this, m_pieces.catalog, m_pieces.program, m_pieces.cursor};
    BrowsingCommands m_browsing {
        *this, m_editing, {m_pieces.catalog, m_pieces.program, m_pieces.cursor, m_pieces.search}};
    RunCommands m_runs {*this, m_editing,
        {m_pieces.catalog, m_pieces.program, m_pieces.cursor, m_pieces.search, m_pieces.fonts, m_pieces.reports}};
    MaintenanceCommands m_maintenance {
        *this, m_editing, {m_pieces.catalog, m_pieces.program, m_pieces.fonts, m_pieces.reports, m_pieces.macros}};
};

} // namespace qiv
