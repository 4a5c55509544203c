#pragma once
// What the search dialog tests share: a program directory of their own, a
// scripted user interface, and a catalogue whose format is loaded into the
// program-wide state as opening it does.

#include "dialogs/FilteredLineEdit.h"
#include "search/CriteriaRows.h"
#include "support/DialogDriver.h"

#include "store/CatalogFiles.h"
#include "store/State.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qiv::test {

class SearchDialogTest : public ::testing::Test
{
protected:
    // Writes the catalogue and reads its format back into state().
    void load(CatalogFixture& cat)
    {
        ASSERT_TRUE(cat.write());
        ASSERT_TRUE(ReadCatalogFormat(dir.path(), cat.name, state().Fields, state().CatHeader));
        state().CatName = cat.name;
    }

    TempProgramDir dir;
    ScriptedUi ui;
};

inline std::vector<SearchCriterion> list(std::initializer_list<SearchCriterion> items)
{
    return std::vector<SearchCriterion>(items);
}

// Compares criteria lists readably.
inline std::string str(const std::vector<SearchCriterion>& l)
{
    std::string out;
    for (const SearchCriterion& c : l)
        out += "(" + std::to_string(c.FieldNo) + ",\"" + c.Text + "\")";
    return out;
}

inline const QColor kRedColor(255, 0, 0);
inline const QColor kGreyColor(0xC0, 0xC0, 0xC0);

inline bool marked(const CriteriaRows* rows, int row)
{
    return rows->label(row)->palette().color(QPalette::WindowText) == kRedColor
        && rows->box(row)->palette().color(QPalette::Base) == kRedColor;
}

inline bool unmarked(const CriteriaRows* rows, int row)
{
    return rows->label(row)->palette().color(QPalette::WindowText) == QColor(Qt::black)
        && rows->box(row)->palette().color(QPalette::Base) == kGreyColor;
}

} // namespace qiv::test
