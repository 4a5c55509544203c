// The memo editor reads the memo of the cursor's entry from the memo file of
// the catalogue it is given.

#include "media/frmMemo.h"

#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <QDir>

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

std::string record(const std::string& text)
{
    return text + std::string(static_cast<size_t>(kMemoLen) - text.size(), ' ');
}

TEST(MemoEditor, ShowsTheCursorsMemoFromTheGivenCatalogue)
{
    TempProgramDir dir;
    ScriptedUi ui;
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path())).mkdir("cat"));
    TempProgramDir::writeFile(dir.file("cat/GARDEN.MEM"), record("first") + record("two\r\nlines"));
    // A memo file of the same name in the program directory is not its.
    TempProgramDir::writeFile(dir.file("GARDEN.MEM"), record("wrong") + record("wrong"));
    TestState s;
    s.catalog.DataDir = dir.file("cat");
    s.catalog.CatName = "GARDEN";
    s.cursor.CurEntry.MemoRec = 2;

    frmMemo memo(s.catalog, s.cursor);
    EXPECT_EQ(MemoStatus::Done, memo.loadStatus());
    EXPECT_EQ(QStringLiteral("two\nlines"), memo.txtMemo->text());

    s.cursor.CurEntry.MemoRec = 0;
    frmMemo none(s.catalog, s.cursor);
    EXPECT_EQ(MemoStatus::NoMemo, none.loadStatus());
    EXPECT_EQ(QString(), none.txtMemo->text());
}

} // namespace
} // namespace qiv
