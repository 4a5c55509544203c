// What each of the main window's commands does: one case per row of the
// command table. The switch names every command and has no default, so a
// command added to the table without a handler stops the build.

#include "frmQIVMain.h"

#include "MemoCommands.h"
#include "PicSoundCommands.h"
#include "maintenance/UtilityCommands.h"
#include "media/frmEditMacro.h"
#include "reports/ReportCommands.h"

// A missing case is an error in every build, not only one with warnings as
// errors.
#pragma GCC diagnostic error "-Wswitch"

namespace qiv {

void frmQIVMain::wireCommands()
{
    for (const CommandDef& d : commandTable()) {
        const Command c = d.command;
        switch (d.kind) {
        case CommandKind::Item: connect(action(c), &QAction::triggered, this, [this, c] { perform(c); }); break;
        case CommandKind::Button: connect(button(c), &QPushButton::clicked, this, [this, c] { perform(c); }); break;
        case CommandKind::Separator: break;
        }
    }
}

void frmQIVMain::perform(Command command)
{
    using C = Command;
    switch (command) {
    case C::FCatalogMaintenance: mnuFCatalogMaintenance_Click(); break;
    case C::FPrintSetup: mnuFPrintSetup_Click(); break;
    case C::VPrintEntry:
        mnuVPrintEntry_Click(m_pieces.reports, m_pieces.catalog, m_pieces.program, m_pieces.cursor);
        break;
    case C::FEjectPage: mnuFEjectPage_Click(); break;
    case C::FExit: mnuFExit_Click(); break;

    case C::ESaveEntry: mnuESaveEntry_Click(); break;
    case C::EEraseScreen: mnuEEraseScreen_Click(); break;
    case C::EDeleteEntry: mnuEDeleteEntry_Click(); break;
    case C::EUndeleteEntry: mnuEUndeleteEntry_Click(); break;
    case C::ECopyPrev: mnuECopyPrev_Click(); break;
    case C::ECopyLast: mnuECopyLast_Click(); break;
    case C::EMemo: mnuEMemo_Click(*this, m_pieces.catalog, m_pieces.program, m_pieces.cursor); break;
    case C::ERemoveMemo: mnuERemoveMemo_Click(*this, m_pieces.catalog, m_pieces.program, m_pieces.cursor); break;
    case C::EPicSound: mnuEPicSound_Click(*this, m_pieces.catalog, m_pieces.program, m_pieces.cursor); break;

    case C::VSelNumber: mnuVSelNumber_Click(); break;
    case C::VPrevious: mnuVPrevious_Click(); break;
    case C::VNext: mnuVNext_Click(); break;
    case C::VListRange: mnuVListRange_Click(); break;
    case C::VListAlpha: mnuVListAlpha_Click(); break;
    case C::VSearch: mnuVSearch_Click(); break;
    case C::VReplace: mnuVReplace_Click(); break;
    case C::VGlobalSearch: mnuVGlobalSearch_Click(); break;
    case C::VFindDeleted: mnuVFindDeleted_Click(); break;
    case C::VSpeed1: mnuVSpeed1_Click(); break;
    case C::VSpeed2: mnuVSpeed2_Click(); break;
    case C::VSpeed3: mnuVSpeed3_Click(); break;
    case C::VShowBMP: mnuVShowBMP_Click(*this, m_pieces.catalog); break;
    case C::VPlayWav: mnuVPlayWav_Click(*this, m_pieces.catalog, m_pieces.program); break;
    case C::VThumbnail: mnuVThumbnail_Click(*this, m_pieces.catalog); break;
    case C::VTotals: mnuVTotals_Click(this, m_pieces.reports.FieldTotals, m_pieces.catalog); break;

    case C::OSetup: mnuOSetup_Click(this, m_pieces.catalog, m_pieces.program, m_pieces.reports.Font); break;
    case C::RSelectLayout:
        mnuRSelectLayout_Click(this, m_pieces.reports, m_pieces.catalog, m_pieces.program, m_pieces.fonts);
        break;

    case C::UReIndex: m_maintenance.utility(&mnuUReIndex_Click); break;
    case C::USort: m_maintenance.utility(&mnuUSort_Click); break;
    case C::UCopyEntries: m_maintenance.utility(&mnuUCopyEntries_Click); break;
    case C::UEliminateDeleted: m_maintenance.utility(&mnuUEliminateDeleted_Click); break;
    case C::USetSecurityCode: mnuUSetSecurityCode_Click(); break;
    case C::USetupMacro:
        // The macros belong to a catalogue: without one there is no file to
        // keep them in.
        if (!m_pieces.catalog.CatName.empty())
            mnuUSetupMacro_Click(m_pieces.macros, m_pieces.catalog, this);
        break;

    case C::HContents: mnuHContents_Click(); break;
    case C::HAbout: mnuHAbout_Click(); break;

    // The two search buttons set the search mode before they search.
    case C::ButtonAlpha: cmdAlpha_Click(); break;
    case C::ButtonSequential: cmdSequential_Click(); break;
    // Each other button only performs its menu command.
    case C::ButtonPrevious:
    case C::ButtonNext:
    case C::ButtonCopyLast:
    case C::ButtonDelete:
    case C::ButtonSave:
    case C::ButtonClear:
        if (m_commands.isEnabled(command))
            action(commandDef(command).performs)->trigger();
        break;

    // A separator performs nothing.
    case C::FSeparator:
    case C::ESeparator1:
    case C::ESeparator2:
    case C::ESeparator3:
    case C::VSeparator1:
    case C::VSeparator2:
    case C::VSeparator3:
    case C::VSeparator4:
    case C::HSeparator1: break;
    }
}

} // namespace qiv
