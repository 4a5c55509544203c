// Two copies of the program on one catalogue, and links planted under the
// names of a command's temporaries and records: a copy that finds a
// catalogue in use is told and changes nothing, and no command writes
// through a link.

#include "MaintFixture.h"
#include "MaintTestSupport.h"

#include "dbase/core/DBaseExchange.h"
#include "dbase/core/DbfFixture.h"
#include "maintenance/core/CatMaint.h"
#include "maintenance/core/CatSetup.h"
#include "maintenance/core/Purge.h"
#include "maintenance/core/ReIndex.h"
#include "maintenance/core/SortLevels.h"
#include "maintenance/core/SortRun.h"
#include "store/FolderRecovery.h"
#include "store/KeyIndex.h"
#include "support/OtherCopy.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <sys/stat.h>

namespace qiv::test {
namespace {

// Answers every box as RecordingUi does and every name prompt with name.
class NamingUi : public RecordingUi
{
public:
    explicit NamingUi(std::string name)
        : m_name(std::move(name))
        , m_old(setUi(this))
    {
    }
    ~NamingUi() override { setUi(m_old); }
    NamingUi(const NamingUi&) = delete;
    NamingUi& operator=(const NamingUi&) = delete;
    std::optional<std::string> askName(const NamePrompt&) override { return m_name; }

private:
    std::string m_name;
    UserInterface* m_old;
};

// The year line grows from 4 to 6: every entry is rebuilt.
bool widerYear(CatalogFormat& format, const std::string&)
{
    std::array<SetupLine, kFieldCount> rows;
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = {format.Fields[i].Name, format.Header.FieldLen[i], format.Fields[i].Attr};
    rows[2].Length = 6;
    return applySetupLines(rows, format);
}

class SecondCopyTest : public ::testing::Test
{
protected:
    SecondCopyTest() { InitIndexes(); }
    ~SecondCopyTest() override
    {
        CloseAllIndexes();
        files::closeAll();
    }

    // BOOKS: 40 entries, keys on the title and the author, every fifth
    // deleted, with key indexes; not open.
    void makeBooks()
    {
        books.setField(0, "Title", 12, AttrKey).setField(1, "Author", 10, AttrKey).setField(2, "Year", 4);
        std::vector<EntryRecord> entries;
        for (int32_t r = 1; r <= 40; ++r)
            entries.push_back(books.entry(
                {"Title " + std::to_string(100 - r), "Author " + std::to_string(r % 7), std::to_string(1900 + r)},
                r % 5 == 0 ? StatusDeleted : StatusActive));
        ASSERT_TRUE(books.write(entries, ts.catalog));
        ts.catalog.DataDir = dir.path();
        ts.catalog.CatName = "BOOKS";
        ASSERT_TRUE(writeKeyIndexes(ts.catalog, books.fields, books.header, entries, false));
        CloseAllIndexes();
        ts.catalog.CatName.clear();
    }

    // Runs command in another copy that stops at the first change of a file
    // whose name ends in pausedAt, then checks what this copy meets
    // meanwhile (check), lets the other go on and answers its result.
    int besideAnotherCopy(
        const std::function<int()>& command, const std::string& pausedAt, const std::function<void()>& check)
    {
        OtherCopy other([&](OtherCopy& self) {
            RecordingUi ui;
            setUi(&ui);
            bool paused = false;
            files::setChangeHook([&](files::Change, const std::string& path) {
                if (!paused && path.ends_with(pausedAt)) {
                    paused = true;
                    self.pauseHere();
                }
            });
            return command();
        });
        if (!other.waitForPause())
            return -2;
        check();
        other.goOn();
        return other.finish();
    }

    // What this copy meets while the other works on BOOKS: the catalogue
    // refused in one sentence, and a listing of the folder that removes
    // nothing of the other's and says nothing.
    void expectInUse(const std::vector<std::string>& othersFiles)
    {
        ScriptedUi ui;
        TestState second = stateIn(dir);
        second.catalog.DataDir = dir.path();
        EXPECT_EQ(OpenCatalog(second.catalog, dir.path(), "BOOKS"), 0);
        EXPECT_EQ(second.catalog.OpenRefusal,
            "BOOKS is open in another copy of the program. Close it there, then try again.");
        static_cast<void>(FillCatalogList(dir.path()));
        for (const std::string& name : othersFiles)
            EXPECT_TRUE(TempProgramDir::exists(dir.file(name))) << name << " of the other copy was removed";
        ui.expectBox(std::nullopt, AnsOK);
        const EditFormat unchanged = [](CatalogFormat&, const std::string&) { return true; };
        EXPECT_FALSE(ChangeFormat(second.catalog, dir.path(), "BOOKS", unchanged));
        EXPECT_NE(ui.shown.back().prompt.find("in use by another copy"), std::string::npos) << ui.shown.back().prompt;
    }

    TempProgramDir dir;
    TestState ts = stateIn(dir);
    CatalogFixture books {dir.path(), "BOOKS", {}};
};

TEST_F(SecondCopyTest, AChangeOfFormatInAnotherCopyIsLeftToFinish)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    const int rc = besideAnotherCopy(
        [&] {
            TestState s = stateIn(dir);
            return openAsCurrent(s.catalog, books) && ChangeFormat(s.catalog, dir.path(), "BOOKS", widerYear) ? 0 : 1;
        },
        "TMP$$$.DAT",
        [&] {
            expectInUse({"TMP$$$.SET", "TMP$$$.DAT", "BOOKS.SWX"});
        });
    EXPECT_EQ(rc, 0);
    FieldDefs fields;
    CatalogHeader header;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "BOOKS", fields, header));
    EXPECT_EQ(header.FieldLen[2], 6);
    EXPECT_EQ(header.EntryCount, 40);
    EXPECT_FALSE(TempProgramDir::exists(dir.file("TMP$$$.DAT")));
}

TEST_F(SecondCopyTest, ASortInAnotherCopyIsLeftToFinish)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    // The least significant level is built first: the other copy stops as
    // it begins the second, with the first one's new file made.
    const std::string temp = IndexFileName(0, "BOOKS") + ".tmp";
    const int rc = besideAnotherCopy(
        [&] {
            TestState s = stateIn(dir);
            SortSetupState levels;
            levels.SortLevels = 2;
            levels.SortKeys[0] = 1;
            levels.SortKeys[1] = 0;
            return openAsCurrent(s.catalog, books) && SortCatalog(s.catalog, levels) == SortOutcome::Sorted ? 0 : 1;
        },
        IndexFileName(1, "BOOKS") + ".tmp",
        [&] {
            expectInUse({temp, "BOOKS.SWX"});
        });
    EXPECT_EQ(rc, 0);
    ScriptedUi ui;
    ASSERT_TRUE(openAsCurrent(ts.catalog, books));
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 1);
    EXPECT_FALSE(TempProgramDir::exists(dir.file(temp)));
}

// Selecting a catalogue another copy has open says so (not that it is
// invalid), and the catalogue open before stays open.
TEST_F(SecondCopyTest, SelectingACatalogueOpenInAnotherCopySaysSoAndKeepsTheOpenOne)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    CatalogFixture music(dir.path(), "MUSIC", {});
    music.setField(0, "Album", 10);
    ASSERT_TRUE(music.write({music.entry({"Blue"})}, ts.catalog));
    OtherCopy other([&](OtherCopy& self) {
        RecordingUi ui;
        setUi(&ui);
        TestState s = stateIn(dir);
        if (!openAsCurrent(s.catalog, books))
            return 1;
        self.pauseHere();
        return 0;
    });
    ASSERT_TRUE(other.waitForPause());
    ScriptedUi ui;
    ASSERT_TRUE(openAsCurrent(ts.catalog, music));
    ui.expectBox(
        "BOOKS is open in another copy of the program. Close it there, then try again. No catalog selected.", AnsOK);
    EXPECT_FALSE(SelectCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    EXPECT_EQ(ts.catalog.CatName, "MUSIC");
    EXPECT_NE(ts.catalog.DatFile, 0);
    other.goOn();
    EXPECT_EQ(other.finish(), 0);
}

// ---- links under the names of temporaries and records -------------------------

struct PlantedLink
{
    const char* command;
    const char* leaf; // the link, in the catalogue's folder
    bool inTheWay; // the command stops, naming it; else it replaces the link
};

class PlantedLinkTest : public SecondCopyTest, public ::testing::WithParamInterface<PlantedLink>
{
protected:
    bool run(const std::string& command)
    {
        if (command == "New")
            return NewCatalog(ts.catalog, dir.path(), "", [](CatalogFormat&, const std::string&) {
                return true;
            }).has_value();
        if (command == "Import") {
            const std::vector<FieldSpec> columns = {{"NAME", 'C', 8}};
            TempProgramDir::writeFile(dir.file("COINS.DBF"), dbfBytes({columns, {dbfRecord(columns, {"coin"})}}));
            DBaseLayerState layer;
            return ImportDBase(layer, ts.catalog, dir.file("COINS.DBF"), "NOVELS", dir.path());
        }
        if (command == "Rename")
            return RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS").has_value();
        if (!openAsCurrent(ts.catalog, books))
            return false;
        if (command == "Eliminate Deleted")
            return EliminateDeleted(ts.catalog) == PurgeOutcome::Purged;
        if (command == "ReIndex")
            return ReIndexCatalog(ts.catalog) == ReIndexOutcome::Rebuilt;
        SortSetupState levels;
        levels.SortLevels = 1;
        levels.SortKeys[0] = 0;
        return SortCatalog(ts.catalog, levels) == SortOutcome::Sorted;
    }
};

// A link under a temporary's name is in the way: the command stops with
// one box naming it. A link under a record's own unfinished name is the
// program's to replace. Either way nothing is written where it points.
TEST_P(PlantedLinkTest, NothingIsWrittenThroughIt)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    TempProgramDir outside;
    const std::string target = outside.file("target");
    ASSERT_EQ(::symlink(target.c_str(), dir.file(GetParam().leaf).c_str()), 0);
    NamingUi ui("NOVELS");
    EXPECT_EQ(run(GetParam().command), !GetParam().inTheWay);
    EXPECT_FALSE(TempProgramDir::exists(target)) << "written through the link";
    if (GetParam().inTheWay) {
        ASSERT_FALSE(ui.prompts.empty());
        EXPECT_NE(ui.prompts.back().find(std::string(GetParam().leaf) + " is in the way"), std::string::npos)
            << ui.prompts.back();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest,
    ::testing::Values(PlantedLink {"New", "NEW$$$.DAT", true}, PlantedLink {"Import", "NEW$$$.SET", true},
        PlantedLink {"Eliminate Deleted", "BOOKS.DAT.tmp", true}, PlantedLink {"ReIndex", "BOOKSX00.WDX.tmp", true},
        PlantedLink {"Sort", "BOOKSX00.WDX.tmp", true}, PlantedLink {"Sort", "BOOKS.LW$", false},
        PlantedLink {"Rename", "BOOKS.SW$", false}, PlantedLink {"New", "NOVELS.SW$", false}),
    [](const ::testing::TestParamInfo<PlantedLink>& row) {
        std::string name = std::string(row.param.command) + "_" + row.param.leaf;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace qiv::test
