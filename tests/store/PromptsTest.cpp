/*
 * Checks that each prompt helper returns the answer queued on the scripted user interface, taking
 * queued answers in order, and that every prompt comes back cancelled when no scripted interface
 * exists.
 */
#include "store/Prompts.h"

#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::ScriptedUi;

TEST(Prompts, EachPromptGivesBackItsAnswer)
{
    test::TempProgramDir dir;
    ScriptedUi ui;
    ui.expectName("New Catalog", "BOOKS");
    // A cancelled password prompt makes EnterNumber give no value. The '*' mask it was asked with
    // is still recorded in ui.numbers.
    ui.expectNumber("Security Check", ScriptedUi::Cancel);
    ui.expectOpenFile("/data/a.dbf");
    ui.expectOpenFile(ScriptedUi::Cancel);

    EXPECT_EQ(
        std::optional<std::string>("BOOKS"), EnterName({"New Catalog", "Enter New Catalog Name", 8, "", "0", ""}));
    EXPECT_FALSE(EnterNumber({"Security Check", "Please Enter Password", 3, '*'}));
    EXPECT_EQ(std::optional<std::string>("/data/a.dbf"), OpenFileDialog({}));
    EXPECT_FALSE(OpenFileDialog({})) << "a cancelled dialog gives no file";
    ASSERT_EQ(1u, ui.numbers.size());
    EXPECT_EQ('*', ui.numbers[0].passwordChar);
}

TEST(Prompts, WithoutAUserInterfaceEveryPromptIsCancelled)
{
    test::TempProgramDir dir;
    EXPECT_FALSE(EnterName({"New Report", "Enter New Report", 8, "", "0", ""}));
    EXPECT_FALSE(EnterNumber({}));
    EXPECT_FALSE(OpenFileDialog({}));
}

} // namespace
} // namespace qiv
