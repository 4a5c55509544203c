// The report set-up: what the window opens with, the order in which OK
// checks the boxes, and the bytes and settings it stores.

#include "ReportsFixture.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "reports/core/ReportSetup.h"
#include "store/CatalogSettings.h"
#include "store/ProgramSettings.h"
#include "store/SafeOpen.h"
#include "support/Bytes.h"

#include <filesystem>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::le16;
using test::TempProgramDir;

// Covers the report set-up window's logic. OpenReportSetup fills a ReportSetupForm of text boxes
// and flags from the shared settings s. ConfirmReportSetup checks the text boxes in a fixed order,
// stores accepted values in the catalogue settings, writes the destination to the ini file, and
// returns the box to focus when it refuses. The fixture opens the BOOKS catalogue with LIST
// selected, so printer and file output are allowed, and validForm gives a form that passes every
// check. A table walks each box's limits and messages, and the byte offsets written into the
// settings file are checked after OK.
class Setup : public test::ReportsTest
{
protected:
    Setup()
        : cat(dir.path(), "BOOKS", {10})
    {
        open(cat);
        s.CurReportName = "LIST";
    }

    ReportSetupForm validForm()
    {
        // Starts from what the window opens with and sets only the four text boxes.
        ReportSetupForm f = OpenReportSetup(s, s);
        f.pageLength = "60";
        f.topMargin = "3";
        f.qvMaxLines = "500";
        f.qvColWidth = "20";
        return f;
    }

    std::string settingsBytes() const { return TempProgramDir::readFile(cat.setPath()); }

    CatalogFixture cat;
};

TEST_F(Setup, OpensWithTheStoredValues)
{
    s.ReportDest = DestAsciiFile;
    s.PaperType = PaperLabels;
    CatalogSettings& c = s.CatSettings;
    c.DashedLine = 1;
    c.ColHeadings = 1;
    c.LockTopLine = 2;
    c.PageNumbers = 2;
    c.PageLength = 66;
    c.TopMargin = 70; // more than the page: shown as the page length
    c.QVMaxLines = 150;
    c.QVColWidth = 12;
    const ReportSetupForm f = OpenReportSetup(s, s);
    EXPECT_EQ(DestAsciiFile, f.dest);
    EXPECT_EQ(PaperLabels, f.paper);
    // Together with later tests: LockTopLine 2 ticks both lockTop and noSpace and 0 ticks neither;
    // PageNumbers 2 is on and 1 is off.
    EXPECT_TRUE(f.dashed && f.headings && f.lockTop && f.noSpace && f.pageNumbers);
    EXPECT_EQ("66", f.pageLength);
    EXPECT_EQ("66", f.topMargin);
    EXPECT_EQ("150", f.qvMaxLines);
    EXPECT_EQ("12", f.qvColWidth);
    EXPECT_TRUE(f.printerAndFile && f.catalogueOptions && f.editable);
}

TEST_F(Setup, WithoutAReportFormatPrinterAndFileAreOffButAChosenOneStays)
{
    s.CurReportName.clear();
    s.ReportDest = DestPrinter;
    ui.expectBox("No report format selected. Printer and file output disabled.", AnsOK);
    ReportSetupForm f = OpenReportSetup(s, s);
    // Only the choice of printer and file is switched off; the stored printer destination stays
    // and is accepted on OK.
    EXPECT_FALSE(f.printerAndFile);
    EXPECT_EQ(DestPrinter, f.dest);
    f.pageLength = "60";
    f.topMargin = "0";
    f.qvMaxLines = "1";
    f.qvColWidth = "3";
    EXPECT_TRUE(ConfirmReportSetup(f, s, s).accepted);
    EXPECT_EQ(DestPrinter, s.ReportDest);
}

struct Check
{
    const char* name;
    const char* pageLength;
    const char* topMargin;
    const char* qvMaxLines;
    const char* qvColWidth;
    const char* message; // nullptr: accepted
    // The box the result asks to focus; None when OK is accepted.
    SetupBox focus;
    // What the Quick View lines box holds afterwards: a refused count is rewritten to the nearest
    // limit, for example 2001 to 2000, and "a1" to 1.
    const char* qvMaxLinesAfter;
};

void PrintTo(const Check& c, std::ostream* os)
{
    *os << c.name;
}

class SetupCheck : public Setup, public ::testing::WithParamInterface<Check>
{
};

TEST_P(SetupCheck, RefusesTheFirstBadBoxInOrder)
{
    const Check& c = GetParam();
    ReportSetupForm f = validForm();
    f.pageLength = c.pageLength;
    f.topMargin = c.topMargin;
    f.qvMaxLines = c.qvMaxLines;
    f.qvColWidth = c.qvColWidth;
    // The printer destination differs from the stored one, so anything applied on a refused OK
    // shows up.
    f.dest = DestPrinter;
    const int destBefore = s.ReportDest;
    if (c.message)
        ui.expectBox(c.message, AnsOK);
    const SetupResult r = ConfirmReportSetup(f, s, s);
    EXPECT_EQ(c.message == nullptr, r.accepted);
    EXPECT_EQ(c.focus, r.focus);
    EXPECT_EQ(c.qvMaxLinesAfter, f.qvMaxLines);
    // A refusal shows an untitled box with only an OK button and applies no destination.
    if (c.message) {
        EXPECT_EQ(destBefore, s.ReportDest) << "nothing applied while the window stays open";
        EXPECT_EQ(MsgButtons::OK, ui.shown.back().buttons);
        EXPECT_EQ("", ui.shown.back().title);
    }
}

// Boxes are checked in the order page length, top margin, Quick View lines, Quick View width, so
// with all four blank only page length is named; a pasted non-number gets its box's range message,
// and a top margin equal to the page length is accepted.
INSTANTIATE_TEST_SUITE_P(Boxes, SetupCheck,
    ::testing::Values(Check {"AllValid", "60", "3", "500", "20", nullptr, SetupBox::None, "500"},
        Check {"Limits", "500", "500", "2000", "64", nullptr, SetupBox::None, "2000"},
        Check {"LowLimits", "4", "0", "1", "3", nullptr, SetupBox::None, "1"},
        Check {"LeadingZeros", "060", "03", "0500", "09", nullptr, SetupBox::None, "0500"},
        Check {"PageLengthBlankFirst", "", "", "", "", "Page Length is blank.", SetupBox::PageLength, ""},
        Check {"PageLength501", "501", "", "", "", "Page length must be between 4 and 500.", SetupBox::PageLength, ""},
        Check {"PageLength3", "3", "3", "500", "20", "Page length must be between 4 and 500.", SetupBox::PageLength,
            "500"},
        Check {"PageLengthPasted", "6x", "3", "500", "20", "Page length must be between 4 and 500.",
            SetupBox::PageLength, "500"},
        Check {"TopMarginBlank", "60", "", "", "", "Top Margin is blank.", SetupBox::TopMargin, ""},
        Check {"TopMarginPastPage", "40", "41", "500", "20", "Top Margin must be between 0 and Page Length.",
            SetupBox::TopMargin, "500"},
        Check {"TopMarginEqualPage", "40", "40", "500", "20", nullptr, SetupBox::None, "500"},
        Check {"QvLinesBlank", "60", "3", "", "", "Quick View max # of lines is blank.", SetupBox::QVMaxLines, ""},
        Check {"QvLinesZero", "60", "3", "0", "", "Quick View must be set to have at least one entry.",
            SetupBox::QVMaxLines, "1"},
        Check {"QvLinesTooMany", "60", "3", "2001", "", "Quick View can only be set for a maximum of 2000 entries.",
            SetupBox::QVMaxLines, "2000"},
        Check {"QvLinesPasted", "60", "3", "a1", "20", "Quick View must be set to have at least one entry.",
            SetupBox::QVMaxLines, "1"},
        Check {"QvWidthBlank", "60", "3", "500", "", "Quick View column width is blank.", SetupBox::QVColWidth, "500"},
        Check {"QvWidth2", "60", "3", "500", "2", "Quick View column width must be between 3 and 64.",
            SetupBox::QVColWidth, "500"},
        Check {"QvWidth65", "60", "3", "500", "65", "Quick View column width must be between 3 and 64.",
            SetupBox::QVColWidth, "500"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Setup, ValuesThatPassedStayStoredWhenALaterBoxFails)
{
    ReportSetupForm f = validForm();
    f.pageLength = "70";
    f.topMargin = "";
    ui.expectBox("Top Margin is blank.", AnsOK);
    EXPECT_FALSE(ConfirmReportSetup(f, s, s).accepted);
    // Page length passed before top margin failed, so 70 is already in force in memory, while the
    // file keeps its 60 until an accepted OK.
    EXPECT_EQ(70, s.CatSettings.PageLength) << "in force for printing";
    CatalogSettings onDisk;
    ASSERT_TRUE(ReadCatalogSettings(s, "BOOKS", onDisk));
    EXPECT_EQ(60, onDisk.PageLength) << "not yet written";
}

TEST_F(Setup, QuickViewLinesSetToOneAreTakenOnTheSecondOk)
{
    ReportSetupForm f = validForm();
    // The first OK rewrites the box to 1 and refuses; the second OK accepts that 1 unchanged.
    f.qvMaxLines = "0";
    ui.expectBox("Quick View must be set to have at least one entry.", AnsOK);
    EXPECT_FALSE(ConfirmReportSetup(f, s, s).accepted);
    EXPECT_TRUE(ConfirmReportSetup(f, s, s).accepted);
    EXPECT_EQ(1, s.CatSettings.QVMaxLines);
}

TEST_F(Setup, OkWritesTheOptionsIntoTheSetupFileAndTheDestinationIntoQivIni)
{
    int heard = -1;
    // The listener must hear the new destination once OK is accepted.
    setReportDestListener([&heard](int d) { heard = d; });
    const std::string before = settingsBytes();
    ReportSetupForm f = validForm();
    f.dest = DestAsciiFile;
    f.paper = PaperSingleSheet;
    f.dashed = true;
    f.headings = false;
    f.pageNumbers = true;
    f.lockTop = true;
    f.noSpace = true;
    f.pageLength = "066";
    f.topMargin = "5";
    f.qvMaxLines = "1500";
    f.qvColWidth = "33";
    ASSERT_TRUE(ConfirmReportSetup(f, s, s).accepted);
    setReportDestListener({});

    const std::string after = settingsBytes();
    // The settings file is rewritten in place at the same size; only the slots below change.
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(before.substr(0, 336), after.substr(0, 336)) << "field definitions untouched";
    // The report name, padded to 14 characters, sits at offset 336.
    EXPECT_EQ(test::padded("LIST", 14), after.substr(336, 14));
    EXPECT_EQ(le16(0), after.substr(352, 2)) << "ColHeadings";
    EXPECT_EQ(le16(1), after.substr(366, 2)) << "DashedLine";
    EXPECT_EQ(le16(66), after.substr(382, 2)) << "PageLength";
    EXPECT_EQ(le16(5), after.substr(622, 2)) << "TopMargin";
    EXPECT_EQ(le16(33), after.substr(638, 2)) << "QVColWidth";
    EXPECT_EQ(le16(2), after.substr(654, 2)) << "LockTopLine";
    EXPECT_EQ(le16(1500), after.substr(670, 2)) << "QVMaxLines";
    EXPECT_EQ(le16(2), after.substr(734, 2)) << "PageNumbers";
    EXPECT_EQ(before.substr(412, 210), after.substr(412, 210)) << "bytes 412 to 621 belong to nobody";

    EXPECT_EQ(DestAsciiFile, s.ReportDest);
    EXPECT_EQ(PaperSingleSheet, s.PaperType);
    EXPECT_EQ(DestAsciiFile, GetReportDest(s));
    // The ini file stores the destination as its number, which is 3 for DestAsciiFile.
    EXPECT_EQ("3", GetProfileString("Reports", "ReportDest", "", s.IniPath));
    EXPECT_EQ(DestAsciiFile, heard);
}

TEST_F(Setup, PageNumbersOffIsStoredAsOneAndNoLockAsZero)
{
    s.CatSettings.PageNumbers = 2;
    s.CatSettings.LockTopLine = 1;
    ReportSetupForm f = validForm();
    f.pageNumbers = false;
    f.lockTop = false;
    f.noSpace = false;
    ASSERT_TRUE(ConfirmReportSetup(f, s, s).accepted);
    // Page numbers off is stored as 1, not 0, and lockTop off as 0.
    EXPECT_EQ(le16(1), settingsBytes().substr(734, 2));
    EXPECT_EQ(le16(0), settingsBytes().substr(654, 2));
}

TEST_F(Setup, WithoutACatalogueOnlyTheDestinationAndPaperAreStored)
{
    // All files are closed and the catalogue is cleared, as with no catalogue open.
    files::closeAll();
    s.DatFile = 0;
    s.CatName.clear();
    const std::string before = settingsBytes();
    ReportSetupForm f = OpenReportSetup(s, s);
    EXPECT_FALSE(f.catalogueOptions);
    f.pageLength = "";
    f.dest = DestQuickView;
    f.paper = PaperLabels;
    // A blank page length is not checked when there is no catalogue.
    ASSERT_TRUE(ConfirmReportSetup(f, s, s).accepted) << "the catalogue's boxes are not checked";
    EXPECT_EQ(DestQuickView, GetReportDest(s));
    EXPECT_EQ(PaperLabels, s.PaperType);
    EXPECT_EQ(before, settingsBytes());
    EXPECT_FALSE(std::filesystem::exists(dir.file(".SET"))) << "no settings file named by its extension alone";
}

TEST_F(Setup, AReadOnlyRunStoresNothing)
{
    s.LockData.SecurityCode = kReadOnlyCode;
    ReportSetupForm f = validForm();
    EXPECT_FALSE(f.editable);
    f.dest = DestAsciiFile;
    // A read-only run refuses OK and keeps the destination.
    EXPECT_FALSE(ConfirmReportSetup(f, s, s).accepted);
    EXPECT_EQ(DestMainWindow, s.ReportDest);
}

TEST_F(Setup, ASettingsFileThatCannotBeWrittenKeepsTheWindowOpenWithOneMessage)
{
    files::closeAll();
    s.DatFile = 0;
    // Every open fails, so the catalogue settings cannot be written.
    files::setOpenFailureHook([](const std::string&, files::Mode) { return int(files::ErrPermissionDenied); });
    ReportSetupForm f = validForm();
    f.dest = DestPrinter;
    ui.expectBox("The report options could not be saved in the settings of catalogue BOOKS.", AnsOK);
    EXPECT_FALSE(ConfirmReportSetup(f, s, s).accepted);
    files::setOpenFailureHook({});
    // The destination is undone both in memory and in the ini file.
    EXPECT_EQ(DestMainWindow, s.ReportDest);
    EXPECT_EQ(DestMainWindow, GetReportDest(s));
}

} // namespace
} // namespace qiv
