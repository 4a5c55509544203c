// When the screen holds typing that Save would store, compared with the
// entry as stored after the padding and cutting Save applies.

#include "mainwin/core/UnsavedEdits.h"
#include "support/ParamNames.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

// A catalogue of three used fields, widths 6, 4 and 0 (unused), and field
// 20 (picture and sound names) of width 12.
CatalogHeader header()
{
    CatalogHeader h;
    h.FieldLen[0] = 6;
    h.FieldLen[1] = 4;
    h.FieldLen[2] = 0;
    h.FieldLen[20] = 12;
    return h;
}

// The stored entry: texts as the file holds them, padded to their widths.
EntryRecord stored()
{
    EntryRecord e;
    e.Text[0] = "ORCHID";
    e.Text[1] = "ab  ";
    e.Text[2] = "left over";
    e.Text[20] = "ROSE.BMP    ";
    return e;
}

struct DiffCase
{
    const char* name;
    bool newEntry;
    int field;
    const char* screenText; // what box `field` holds; the others show the stored entry
    bool differs;
};

void PrintTo(const DiffCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenDiffers : public ::testing::TestWithParam<DiffCase>
{
};

TEST_P(ScreenDiffers, AsSaveWouldSeeIt)
{
    const DiffCase c = GetParam();
    // The screen as DisplayEntry leaves it: trailing blanks gone.
    ScreenTexts screen;
    if (!c.newEntry) {
        screen[0] = "ORCHID";
        screen[1] = "ab";
        screen[2] = "left over"; // an unused field's box is never stored
        screen[20] = "ROSE.BMP";
    }
    screen[static_cast<size_t>(c.field)] = c.screenText;
    EXPECT_EQ(c.differs, screenDiffersFromEntry(stored(), screen, header(), c.newEntry));
}

const DiffCase kDiffCases[] = {
    {"shown as stored", false, 1, "ab", false},
    {"trailing blanks typed", false, 1, "ab  ", false},
    {"a letter changed", false, 0, "ORCHIS", true},
    {"a field emptied", false, 1, "", true},
    {"a leading blank", false, 1, " ab", true},
    {"case only", false, 0, "orchid", true},
    // Save cuts a text longer than the field: what it would store is the
    // same as what is stored.
    {"longer text cut to the same", false, 0, "ORCHIDS", false},
    {"unused field typed into", false, 2, "anything", false},
    {"picture names changed", false, 20, "TULIP.BMP", true},
    {"new entry empty", true, 0, "", false},
    {"new entry only blanks", true, 1, "   ", false},
    {"new entry typed", true, 1, "x", true},
    // The record behind the new-entry screen still holds the last entry's
    // texts; those are not on the screen and are not asked about.
    {"new entry showing nothing of the old texts", true, 0, "", false},
    {"new entry typed into an unused field", true, 2, "x", false},
    {"new entry with the old entry typed again", true, 0, "ORCHID", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScreenDiffers, ::testing::ValuesIn(kDiffCases),
    [](const ::testing::TestParamInfo<DiffCase>& row) { return rowName(row.index, {row.param.name}); });

TEST(UnsavedEditsQuestion, NamesTheEntryOrTheNewEntrysNumber)
{
    EXPECT_EQ("Save the changes to entry 5?", unsavedEditsQuestion(5, false));
    EXPECT_EQ("Save the new entry 8?", unsavedEditsQuestion(8, true));
    // Typing left on the screen after Delete: saving it brings the entry
    // back, which the user is told before answering.
    EXPECT_EQ("Save the changes to entry 5? Saving it undeletes it.", unsavedEditsQuestion(5, false, true));
}

} // namespace
} // namespace qiv::test
