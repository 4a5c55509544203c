/*
 * Tests the file open dialog, frmOpen, against a temporary directory holding files of several
 * extensions, a hidden file and a subdirectory. The dialog lists the files of its current
 * directory that match the search pattern. setUp applies an OpenFilePrompt's type description and
 * pattern and can grey both out. Confirming by double click, or by OK after a single click, gives
 * the full path from selectedFile, while a cancel in a later showing clears it. The pattern
 * matcher is checked row by row.
 */
#include "dialogs/QtUi.h"
#include "dialogs/frmOpen.h"

#include "store/Prompts.h"
#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "support/ParamNames.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::ModalScript;
using test::ScriptedUi;
using test::TempProgramDir;

// Texts are trimmed before use, so padding the lists put around names does not affect comparisons.
QStringList items(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text().trimmed();
    return out;
}

// Returns the first row whose trimmed text equals the name, or null when none does.
QListWidgetItem* itemNamed(QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().trimmed() == name)
            return list->item(i);
    return nullptr;
}

class OpenDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hidden .dbf is made so the lists can be seen to leave it out even when the pattern
        // matches it.
        for (const char* f : {"A.DBF", "b.dbf", "c.txt", "README", ".hidden.dbf"})
            TempProgramDir::writeFile(dir.file(f), "x");
        QDir(QString::fromStdString(dir.path())).mkdir("sub");
        // The subdirectory holds one .dbf, so moving into it visibly changes the file list.
        TempProgramDir::writeFile(dir.file("sub/d.dbf"), "x");
    }

    QString root() const { return QString::fromStdString(dir.path()); }

    OpenFilePrompt dbase() const
    {
        OpenFilePrompt p;
        p.typeDescription = "DBase III File (*.dbf)";
        p.pattern = "*.dbf";
        // Both fields are greyed out, so the type and pattern shown cannot be changed in the
        // dialog.
        p.typeEnabled = false;
        p.patternEnabled = false;
        return p;
    }

    TempProgramDir dir;
    ScriptedUi ui;
};

TEST_F(OpenDialog, FileListFollowsThePatternAndTheDirectory)
{
    frmOpen form(nullptr, root());
    // Before setUp the pattern is *.*. README, which has no dot, still matches it, and the hidden
    // file is not listed.
    EXPECT_EQ("*.*", form.txtSearchSpec->text());
    EXPECT_EQ(QStringList({"A.DBF", "b.dbf", "c.txt", "README"}), items(form.filList));
    form.setUp(dbase());
    EXPECT_EQ(QStringList({"A.DBF", "b.dbf"}), items(form.filList));
    EXPECT_EQ("DBase III File (*.dbf)", form.cbListType->currentText());
    EXPECT_FALSE(form.cbListType->isEnabled());
    EXPECT_FALSE(form.txtSearchSpec->isEnabled());
    EXPECT_EQ(QDir::toNativeSeparators(root()), form.txtPath->toolTip());

    // A directory that was only highlighted opens when the list loses focus.
    form.dirList->setCurrentItem(itemNamed(form.dirList, "sub"));
    form.dirList_LostFocus();
    // The move into sub also reloads the file list and the path tooltip from the new directory.
    EXPECT_EQ(root() + "/sub", form.dirPath());
    EXPECT_EQ(QStringList({"d.dbf"}), items(form.filList));
    EXPECT_EQ(QDir::toNativeSeparators(root() + "/sub"), form.txtPath->toolTip());

    // The parent is on the list above; a directory that cannot be read
    // leaves everything as it was.
    EXPECT_TRUE(itemNamed(form.dirList, QDir(root()).dirName()));
    // setDirPath answers false for a directory that does not exist.
    EXPECT_FALSE(form.setDirPath(root() + "/missing"));
    EXPECT_EQ(root() + "/sub", form.dirPath());
}

TEST_F(OpenDialog, DoubleClickConfirmsWithTheFullPath)
{
    frmOpen form(nullptr, root());
    form.setUp(dbase());
    ModalScript driver("frmOpen", [](QWidget* w) {
        auto* f = static_cast<frmOpen*>(w);
        // The true argument makes this a double click, which confirms the file and ends exec
        // without any button.
        test::mouseOnItem(f->filList, itemNamed(f->filList, "b.dbf"), true);
    });
    form.exec();
    EXPECT_EQ(0, form.DlgCancelled);
    EXPECT_EQ(QDialog::Accepted, form.result());
    EXPECT_EQ(std::optional<std::string>(dir.file("b.dbf")), form.selectedFile());
}

TEST_F(OpenDialog, OkWithoutAFileBeepsAndStaysOpen)
{
    // OK with no file chosen beeps once and shows "No file selected.".
    ui.expectBox("No file selected.", AnsOK);
    frmOpen form(nullptr, root());
    ModalScript driver("frmOpen", [this](QWidget* w) {
        auto* f = static_cast<frmOpen*>(w);
        test::click(f, "btnOK");
        EXPECT_EQ(1, ui.beeps);
        EXPECT_TRUE(f->isVisible());
        // A single click only selects README; the second OK then confirms it.
        test::mouseOnItem(f->filList, itemNamed(f->filList, "README"), false);
        test::click(f, "btnOK");
    });
    form.exec();
    EXPECT_EQ(0, form.DlgCancelled);
    EXPECT_EQ(std::optional<std::string>(dir.file("README")), form.selectedFile());
}

TEST_F(OpenDialog, CancelAfterChoosingGivesNoFile)
{
    // Runs once with Cancel and once with the frame's close, each on a fresh form.
    for (bool frame : {false, true}) {
        frmOpen form(nullptr, root());
        // A file confirmed in an earlier showing is not the answer of a
        // cancelled one.
        {
            ModalScript earlier("frmOpen", [](QWidget* w) {
                auto* f = static_cast<frmOpen*>(w);
                test::mouseOnItem(f->filList, itemNamed(f->filList, "b.dbf"), true);
            });
            form.exec();
        }
        // The choice confirmed in the earlier showing is in place before the cancelled showing
        // starts.
        ASSERT_EQ(std::optional<std::string>(dir.file("b.dbf")), form.selectedFile());
        ModalScript driver("frmOpen", [frame](QWidget* w) {
            auto* f = static_cast<frmOpen*>(w);
            // A.DBF is selected but not confirmed before the dialog is left.
            test::mouseOnItem(f->filList, itemNamed(f->filList, "A.DBF"), false);
            if (frame)
                f->close();
            else
                test::click(f, "btnCancel");
        });
        form.exec();
        EXPECT_EQ(-1, form.DlgCancelled);
        // The cancel clears the earlier b.dbf as well, so no file is returned.
        EXPECT_EQ(std::nullopt, form.selectedFile());
    }
}

TEST_F(OpenDialog, ThroughTheInterfaceItOpensInTheCurrentDirectory)
{
    // The current directory and the previous interface are both put back before the final check.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root()));
    QtUi qt;
    UserInterface* previous = setUi(&qt);
    ModalScript driver("frmOpen", [](QWidget* w) {
        auto* f = static_cast<frmOpen*>(w);
        test::mouseOnItem(f->filList, itemNamed(f->filList, "A.DBF"), true);
    });
    // OpenFileDialog goes through the interface installed by setUi and opens in the process's
    // current directory, so the bare file name picks out the file under the temporary root.
    const auto path = OpenFileDialog(dbase());
    setUi(previous);
    QDir::setCurrent(before);
    EXPECT_EQ(std::optional<std::string>(dir.file("A.DBF")), path);
}

struct PatternCase
{
    const char* name;
    const char* pattern;
    bool matches;
};

class FilePattern : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(FilePattern, MatchesAsTheFileListReadsIt)
{
    const PatternCase c = GetParam();
    EXPECT_EQ(c.matches, MatchesFilePattern(c.name, c.pattern)) << c.name << " ~ " << c.pattern;
}

// Matching ignores case and covers the whole name, so books.dbf.bak fails *.dbf. ? stands for
// exactly one character and ; separates alternatives. An empty pattern matches anything, and *.*
// matches names with no dot.
INSTANTIATE_TEST_SUITE_P(Cases, FilePattern,
    ::testing::Values(PatternCase {"BOOKS.DBF", "*.dbf", true}, PatternCase {"books.dbf", "*.DBF", true},
        PatternCase {"books.dbf.bak", "*.dbf", false}, PatternCase {"README", "*.*", true},
        PatternCase {"a.b.c", "*.*", true}, PatternCase {"ab.txt", "?b.*", true},
        PatternCase {"abc.txt", "?b.*", false}, PatternCase {"x.bmp", "*.ico;*.bmp", true},
        PatternCase {"x.wav", "*.ico;*.bmp", false}, PatternCase {"anything", "", true},
        PatternCase {"aXbXc", "a*b*c", true}, PatternCase {"aXbX", "a*b*c", false}),
    [](const auto& row) {
        return test::rowName(row.index, {row.param.name, "vs", row.param.pattern});
    });

} // namespace
} // namespace qiv
