// The engine's start, its limits, its error texts and the retry rule for
// locked files.

#include "DbfFixture.h"
#include "dbase/core/DbTable.h"
#include "platform/Files.h"
#include "support/ScriptedUi.h"

namespace qiv::test {
namespace {

// One row: an error number and the whole text DbErrorText should give for it.
struct TextCase
{
    const char* name;
    int16_t number;
    std::string text;
};

class ErrorText : public DbfTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(ErrorText, IsErrorNumberLineBreakAndText)
{
    std::string text;
    // The text comes back through the out-parameter. Numbers the engine does not define, such as
    // 53, 58 and 76, get the platform's message, and -3 gets the generic application-defined text.
    DbErrorText(GetParam().number, text);
    EXPECT_EQ(GetParam().text, text);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ErrorText,
    ::testing::Values(TextCase {"Locked", 70, "Error 70\r\nRecord or file locking error"},
        TextCase {"NoHandles", 100, "Error 100\r\nInternal error; no more file Handles"},
        TextCase {"NoSlot", 101, "Error 101\r\nInternal error; no more database pool storage space"},
        TextCase {"FieldName", 106, "Error 106\r\nInvalid field name"},
        TextCase {"RecordTooLong", 112, "Error 112\r\nInvalid record length; Record size is greater than 4096 bytes"},
        TextCase {"RecordNumber", 113, "Error 113\r\nInvalid DBF record number or DBT sector number"},
        TextCase {"NotDbf", 115, "Error 115\r\nInvalid file type; file is not a DBF"},
        TextCase {"Expression", 139, "Error 139\r\nExpression macro corrupted"},
        TextCase {"Date", 146, "Error 146\r\nInvalid date string"},
        TextCase {"PlatformMissingFile", 53, "Error 53\r\nFile not found"},
        TextCase {"PlatformExists", 58, "Error 58\r\nFile already exists"},
        TextCase {"PlatformPath", 76, "Error 76\r\nPath not found"},
        TextCase {"Negative", -3, "Error -3\r\nApplication-defined or object-defined error"}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

// A system short date pattern and the day order and separator DbInit is expected to take from it.
struct PatternCase
{
    const char* name;
    const char* pattern;
    bool dayFirst;
    char separator;
};

class ShortDatePattern : public DbfTest, public ::testing::WithParamInterface<PatternCase>
{
};

TEST_P(ShortDatePattern, SetsDayFirstAndSeparator)
{
    // The pattern is set before DbInit, because the start is where the engine reads it into
    // DbDayFirst and DateSeparator.
    setDbShortDateFormat(std::string(GetParam().pattern));
    DbInit();
    EXPECT_EQ(GetParam().dayFirst, dbEngine().DbDayFirst);
    EXPECT_EQ(GetParam().separator, dbEngine().DateSeparator);
}

// Letter case and blanks around the pattern are ignored, and d before M means day first. When the
// pattern is empty, or its parts are separated only by blanks, the separator becomes '/'. Empty
// gives month first.
INSTANTIATE_TEST_SUITE_P(Patterns, ShortDatePattern,
    ::testing::Values(PatternCase {"DayMonthYear", "dd/MM/yy", true, '/'},
        PatternCase {"UpperDayWithBlanks", "  DD.MM.yyyy ", true, '.'},
        PatternCase {"MonthDayYear", "M/d/yy", false, '/'}, PatternCase {"YearFirst", "yyyy-MM-dd", false, '-'},
        PatternCase {"Empty", "", false, '/'}, PatternCase {"BlankSeparated", "d MMM yyyy", true, '/'}),
    [](const ::testing::TestParamInfo<PatternCase>& row) { return std::string(row.param.name); });

TEST_F(DbfTest, StartSetsLimitsOnce)
{
    // A default start gives 10 tables, 256 fields, 40 open files and the date format "A7".
    DbInit();
    DbEngineState& e = dbEngine();
    EXPECT_TRUE(e.DbInitialised);
    EXPECT_EQ(10, e.MaxDbfs);
    EXPECT_EQ(256, e.MaxFlds);
    EXPECT_EQ(40, e.MaxOpenFiles);
    EXPECT_EQ("A7", e.DbDateFormat);

    // A later start, after tables came and went, changes nothing.
    write("A.DBF", dbfBytes({{{"A", 'C', 3}}, {" abc"}}));
    int16_t handle = 0;
    int16_t err = 0;
    int16_t level = 3;
    std::string name = file("A.DBF");
    DbOpen(handle, err, name, level, 4);
    ASSERT_EQ(0, err);
    DbClose(handle, err, 0);
    // After a first start, a second DbInit with a day-first pattern still leaves DbDayFirst false
    // and the limits unchanged, so the start does its setup only once until DbReset.
    setDbShortDateFormat(std::string("dd.MM.yy"));
    DbInit();
    EXPECT_FALSE(e.DbDayFirst);
    EXPECT_EQ(10, e.MaxDbfs);
}

TEST_F(DbfTest, StartWithMemoryForThreeSlotsHasThree)
{
    // Of the three start limits, the first caps the table slots, the second the file handles, and
    // the third is the end-program callback. Here 3 slots give MaxDbfs 3.
    setDbStartLimits({3, std::nullopt, {}});
    DbInit();
    EXPECT_EQ(3, dbEngine().MaxDbfs);

    write("A.DBF", dbfBytes({{{"A", 'C', 3}}, {}}));
    int16_t handle = 0;
    int16_t err = 0;
    int16_t level = 3;
    // Each open takes its own slot even for the same file, so the fourth open finds none and gives
    // DbErrNoSlot.
    for (int i = 0; i < 3; ++i) {
        std::string name = file("A.DBF");
        DbOpen(handle, err, name, level, 12);
        ASSERT_EQ(0, err);
    }
    std::string name = file("A.DBF");
    DbOpen(handle, err, name, level, 12);
    EXPECT_EQ(DbErrNoSlot, err);
}

TEST_F(DbfTest, StartWithoutMemoryOrHandlesEndsTheProgramAfterOneBox)
{
    struct Case
    {
        DbStartLimits limits;
        std::string text;
    };
    // No memory for any slot, or a handle limit of 29, makes DbInit fail with these exact box
    // texts.
    const Case cases[] = {
        {{0, std::nullopt, {}},
            "Unexpected Application Error\r\nInsufficient memory to create internal database buffers."},
        {{std::nullopt, 29, {}}, "Unexpected Application Error\r\nCouldn't allocate enough Windows file handles."},
    };
    for (Case c : cases) {
        // Each case starts from an engine that has not been started, so the second case is not
        // affected by the first.
        DbReset();
        int ended = 0;
        // The end of the program is replaced by a counter so the test process keeps running. The
        // case is a copy, so setting the callback here does not touch the table.
        c.limits.endProgram = [&] { ++ended; };
        setDbStartLimits(c.limits);
        ScriptedUi ui;
        ui.expectBox(c.text, AnsOK);
        DbInit();
        // The start shows exactly one box, titled "Internal Error" with the exclamation icon,
        // calls endProgram once and leaves DbInitialised false.
        EXPECT_EQ(1, ended);
        ASSERT_EQ(1u, ui.shown.size());
        EXPECT_EQ("Internal Error", ui.shown[0].title);
        EXPECT_EQ(MsgIcon::Exclamation, ui.shown[0].icon);
        EXPECT_FALSE(dbEngine().DbInitialised);
    }
}

TEST_F(DbfTest, OpenWithEveryAllowedFileInUseGives100)
{
    DbInit();
    write("A.DBF", dbfBytes({{{"A", 'C', 3}}, {}}));
    std::vector<int> opened;
    // Files are opened until no number is free or the next free number is above MaxOpenFiles, so
    // every file number the engine may use is taken.
    while (files::freeFile() != 0 && files::freeFile() <= dbEngine().MaxOpenFiles) {
        const int no = files::freeFile();
        ASSERT_EQ(0, files::open(no, file("A.DBF"), files::Input));
        opened.push_back(no);
    }
    int16_t handle = 0;
    int16_t err = 0;
    int16_t level = 3;
    std::string name = file("A.DBF");
    DbOpen(handle, err, name, level, 12);
    EXPECT_EQ(DbErrNoFileHandles, err);

    // Freeing a single file number is enough for the same open to succeed.
    files::close(opened.back());
    DbOpen(handle, err, name, level, 12);
    EXPECT_EQ(0, err);
}

// A file that another program holds locked: the open is tried again while
// the hook says so, and given up with the hook's number.
TEST_F(DbfTest, LockedFileIsRetriedByTheHook)
{
    write("A.DBF", dbfBytes({{{"A", 'C', 3}}, {}}));
    int locks = 2;
    int opens = 0;
    // The first two opens fail as denied and the third succeeds, so opens counts 3 attempts.
    files::setOpenFailureHook([&](const std::string&, files::Mode) {
        ++opens;
        return locks-- > 0 ? int(files::ErrPermissionDenied) : 0;
    });
    int hookCalls = 0;
    // The hook is called with 70 after each locked open, and setting err to 0 means try again. Two
    // failures give 2 hook calls and the third attempt succeeds.
    setDbLockRetryHook([&](int16_t& err) {
        EXPECT_EQ(70, err);
        ++hookCalls;
        err = 0;
    });
    int16_t handle = 0;
    int16_t err = 0;
    int16_t level = 3;
    std::string name = file("A.DBF");
    DbOpen(handle, err, name, level, 12);
    EXPECT_EQ(0, err);
    EXPECT_EQ(2, hookCalls);
    EXPECT_EQ(3, opens);

    // A hook that gives up ends the open with its number and frees the slot.
    locks = 100;
    // A hook that leaves 70 gives up at once, and the open returns 70.
    setDbLockRetryHook([](int16_t& e) { e = 70; });
    int16_t second = 0;
    DbOpen(second, err, name, level, 12);
    EXPECT_EQ(70, err);
    DbClose(second, err, 0);
    // Closing the failed handle gives DbErrFileMode, which shows the open released its slot.
    EXPECT_EQ(DbErrFileMode, err);
}

TEST_F(DbfTest, DefaultRetryRuleGivesUpWith70)
{
    write("A.DBF", dbfBytes({{{"A", 'C', 3}}, {}}));
    files::setOpenFailureHook([](const std::string&, files::Mode) { return int(files::ErrPermissionDenied); });
    // With no hook, the default rule applies. Since the failure hook denies every open, the call
    // ends with 70.
    setDbLockRetryHook(nullptr);
    int16_t handle = 0;
    int16_t err = 0;
    int16_t level = 3;
    std::string name = file("A.DBF");
    DbOpen(handle, err, name, level, 12);
    EXPECT_EQ(70, err);
}

} // namespace
} // namespace qiv::test
