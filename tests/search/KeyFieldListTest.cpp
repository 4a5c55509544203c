/*
 * Checks FillKeyFieldList, which fills a combo box with the catalogue's key fields and selects the
 * cursor's key field. Each parameter row gives the fields with their attributes, the cursor's
 * KeyField, the field numbers expected in list order and the index expected to be selected. The
 * box starts with a stale item, so a fill that does not clear it shows up in the count. A handler
 * counts selection changes to a real index, which catches a selection made more than once. The
 * cursor's KeyField must come out unchanged.
 */
#include "SearchFixture.h"

#include "search/KeyFieldList.h"

#include <QComboBox>

#include <ostream>

namespace qiv {
namespace {

struct KeyListCase
{
    // Used as the generated test name, so it must stay a valid test identifier.
    const char* name;
    std::vector<std::pair<int, int16_t>> fields; // field number, attribute
    int keyField;
    std::vector<int> items; // field numbers listed, in order
    int selected; // index selected, -1 none
};

// Prints only the case name, so failure messages name the row and not its bytes.
void PrintTo(const KeyListCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyFieldList : public test::SearchDialogTest, public ::testing::WithParamInterface<KeyListCase>
{
};

TEST_P(KeyFieldList, ListsTheKeyFieldsAndSelectsOneOnce)
{
    const KeyListCase& c = GetParam();
    test::CatalogFixture cat(dir.path(), "CAT", {});
    for (const auto& [field, attr] : c.fields)
        cat.setField(field, "Field " + std::to_string(field), 10, attr);
    load(cat);
    s.cursor.KeyField = c.keyField;

    QComboBox box;
    box.addItem("stale");
    int raised = 0;
    QObject::connect(&box, &QComboBox::currentIndexChanged, [&](int index) {
        // Clearing the box reports index -1, which is not counted; only selections of a real item
        // are.
        if (index >= 0)
            ++raised;
    });
    FillKeyFieldList(&box, s.catalog, s.cursor);

    ASSERT_EQ(static_cast<int>(c.items.size()), box.count());
    for (int i = 0; i < box.count(); ++i) {
        const int field = c.items[static_cast<size_t>(i)];
        // Each item carries its field number as data, so callers need not parse the text.
        EXPECT_EQ(field, box.itemData(i).toInt());
        // The whole stored name, blanks included.
        EXPECT_EQ(QString("Field %1").arg(field).leftJustified(kFieldNameLen), box.itemText(i));
    }
    // In KeyFieldSelected, fields 2 (AttrKey) and 5 (AttrKeySum) are listed and 0 and 7 are not.
    // Key field 5 is the second item, so index 1 is selected.
    EXPECT_EQ(c.selected, box.currentIndex());
    EXPECT_EQ(c.selected >= 0 ? 1 : 0, raised) << "the selection is raised once";
    EXPECT_EQ(c.keyField, s.cursor.KeyField) << "KeyField is only read";
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyFieldList,
    ::testing::Values(
        KeyListCase {"KeyFieldSelected", {{0, AttrPlain}, {2, AttrKey}, {5, AttrKeySum}, {7, AttrSum}}, 5, {2, 5}, 1},
        KeyListCase {"NotAKeyFieldSelectsTheFirst", {{0, AttrPlain}, {2, AttrKey}, {5, AttrKeySum}}, 0, {2, 5}, 0},
        KeyListCase {"OutOfRangeSelectsTheFirst", {{3, AttrKey}}, 99, {3}, 0},
        KeyListCase {"LastFieldCanBeKey", {{1, AttrSum}, {20, AttrKey}}, 20, {20}, 0},
        KeyListCase {"NoKeyFieldLeavesItEmpty", {{0, AttrPlain}, {1, AttrSum}}, 1, {}, -1}),
    [](const ::testing::TestParamInfo<KeyListCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace qiv
