/*
 * Tests the printing helpers: converting a font between the LogFont record and QFont, what GetFont
 * reports when its font dialog is cancelled or accepted, and which settings file PrintSetup writes
 * the chosen setup to.
 */
#include "dialogs/Printer.h"

#include "store/ProgramSettings.h"
#include "store/SafeOpen.h"
#include "support/DialogDriver.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(PrinterFonts, LogFontAndQFontCarryFaceWeightItalicUnderline)
{
    LogFont lf;
    lf.FaceName = "DejaVu Sans";
    lf.Weight = 700;
    lf.Italic = true;
    const QFont f = fontFromLogFont(lf, 12);
    // A Weight of 700 comes through as a bold QFont and back as 700.
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_FALSE(f.underline());
    EXPECT_EQ(12, f.pointSize());
    const LogFont back = logFontFrom(f);
    EXPECT_EQ(700, back.Weight);
    EXPECT_TRUE(back.Italic);
}

TEST(PrinterFonts, CancellingTheDialogGivesPointSizeZero)
{
    LogFont lf;
    lf.FaceName = "DejaVu Sans";
    int32_t size = 10;
    int32_t len = -1;
    // The zero-delay timer fires from inside the font dialog's own loop and rejects the dialog
    // from there.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFontDialog*>(w))
                d->reject();
    });
    GetFont(nullptr, nullptr, lf, size, len);
    // A cancel sets the size to 0 and leaves the length untouched at -1.
    EXPECT_EQ(0, size);
    EXPECT_EQ(-1, len);

    size = 10;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFontDialog*>(w))
                d->accept();
    });
    GetFont(nullptr, nullptr, lf, size, len);
    EXPECT_GT(size, 0);
    // Accepting the dialog sets a positive size and sets len to the length of the face name.
    EXPECT_EQ(static_cast<int32_t>(lf.FaceName.size()), len);
}

TEST(PrintSetupDialog, TheChoiceIsKeptInTheGivenProgramsSettingsFile)
{
    test::TempProgramDir dir;
    const std::string runIni = dir.file("QIV.INI");
    // QIV.INI in the temporary directory is compared before and after, whether or not it existed,
    // to show that only OTHER.INI is written.
    const bool runIniExisted = FileExists(runIni);
    const std::string runIniBefore = runIniExisted ? test::TempProgramDir::readFile(runIni) : std::string();
    ProgramSettings program;
    program.IniPath = dir.file("OTHER.INI");
    ProgramPrinter printer;

    const QString path = QString::fromStdString(dir.file("setup.pdf"));
    // The script picks print-to-file with the given path in the setup dialog.
    test::ModalScript script("PrintSetup", [path](QWidget* w) { test::choosePrintToFile(w, path); });
    EXPECT_EQ(QDialog::Accepted, PrintSetup(nullptr, printer, program));
    const PrintSettings chosen = printer.settings();

    EXPECT_TRUE(chosen.toFile);
    EXPECT_EQ(path, chosen.fileName);
    // Loading OTHER.INI back yields exactly the settings that were chosen.
    EXPECT_EQ(chosen, loadPrintSettings(program.IniPath));
    EXPECT_EQ(runIniExisted, FileExists(runIni)) << "only the given settings file is written";
    if (runIniExisted) {
        EXPECT_EQ(runIniBefore, test::TempProgramDir::readFile(runIni));
    }
}

} // namespace
} // namespace qiv
