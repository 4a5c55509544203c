#pragma once
// What the search dialog tests share: a program directory of their own, a
// scripted user interface, the pieces of state the windows are given, and a
// catalogue whose format is loaded into them as opening it does.

#include "dialogs/FilteredLineEdit.h"
#include "dialogs/ValueDialog.h"
#include "reports/core/ReportState.h"
#include "search/CriteriaRows.h"
#include "search/ReportSetupButton.h"
#include "search/frmCriteria.h"
#include "support/DialogDriver.h"

#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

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
    SearchDialogTest() { setProgramDir(s.program, s.catalog, dir.path()); }

    // Writes the catalogue and reads its format back into session (the
    // test's own pieces when none is named).
    void load(CatalogFixture& cat, CatalogSession& session)
    {
        ASSERT_TRUE(cat.write({}, session));
        ASSERT_TRUE(ReadCatalogFormat(dir.path(), cat.name, session.Fields, session.CatHeader));
        session.CatName = cat.name;
    }
    void load(CatalogFixture& cat) { load(cat, s.catalog); }

    // The pieces the criteria windows are given.
    CriteriaPieces pieces() { return CriteriaPieces {s.catalog, s.search, s.fonts}; }
    // The pieces their Report Setup buttons are given, with the test's
    // opener when it set one.
    ReportSetupPieces setup() { return ReportSetupPieces {s.catalog, s.program, rs, reportSetupOpener}; }

    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
    ReportState rs;
    ReportSetupOpener reportSetupOpener; // empty: the report set-up window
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

// Keeps the dialog's outcome (its DlgCancelled) in outcome when it closes,
// for a test that drives it through the function that shows it.
inline void recordOutcome(QWidget* dialog, int& outcome)
{
    auto* d = static_cast<ValueDialog*>(dialog);
    QObject::connect(d, &QDialog::finished, d, [d, &outcome] { outcome = d->DlgCancelled; });
}

// An outcome no dialog leaves: the dialog has not closed.
constexpr int kNotClosed = 1;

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
