/*
 * Drives the criteria window through its caller, showCriteriaDialog, which opens it for one kind
 * of list (alpha start or alpha end). Each test loads a catalogue in SetUp. It then runs the modal
 * window under a ModalScript, which hands the window to a script of typing, clicks and keys. The
 * kind decides the title and which list in the search state is shown and edited. Only OK writes
 * the edited rows back; each way of cancelling keeps the old list. Lists are compared as text, as
 * (field,"text") pairs in field order.
 */
#include "SearchFixture.h"

#include "search/frmCriteria.h"
#include "search/frmSearch.h"

#include <QPushButton>

namespace qiv {
namespace {

using test::ModalScript;

class CriteriaWindow : public test::SearchDialogTest
{
protected:
    void SetUp() override
    {
        // Field 2 has width 0 and so is not in use, which is why its box is hidden. Field
        // kPicSoundField is given a name and width, so the extra row has something to show.
        test::CatalogFixture cat(dir.path(), "SONGS", {10, 20, 0, 10});
        cat.setField(1, "Title", 20, AttrKey);
        cat.setField(kPicSoundField, "Pictures", 40);
        load(cat);
    }

    // Shows the window through its caller; true when it was confirmed.
    bool run(int kind, const std::function<void(frmCriteria*)>& script)
    {
        // The driver must exist before showCriteriaDialog is called, because the dialog blocks
        // until the script closes it.
        ModalScript driver("frmCriteria", [&](QWidget* w) { script(static_cast<frmCriteria*>(w)); });
        return showCriteriaDialog(nullptr, kind, pieces());
    }
};

TEST_F(CriteriaWindow, ShowsTheTwentyFirstFieldAndTakesItsText)
{
    s.search.AlphaStartCriteria = test::list({{3, "x"}, {kPicSoundField, "old.bmp"}});
    // Starting list: field 3 holds "x" and the extra field holds "old.bmp". The script replaces
    // the second and types a single blank into field 0.
    const bool confirmed = run(CriteriaAlphaStart, [](frmCriteria* f) {
        EXPECT_EQ("Setup Alpha Starting Point", f->windowTitle());
        EXPECT_FALSE(f->lblFieldName(kPicSoundField)->isHidden());
        EXPECT_FALSE(f->txtFieldData(kPicSoundField)->isHidden());
        // The label shows the stored name with its trailing blanks.
        EXPECT_EQ("Pictures      ", f->lblFieldName(kPicSoundField)->text());
        EXPECT_EQ("old.bmp", f->txtFieldData(kPicSoundField)->text());
        EXPECT_TRUE(f->txtFieldData(2)->isHidden());
        EXPECT_EQ("x", f->txtFieldData(3)->text());
        f->txtFieldData(kPicSoundField)->clear();
        test::typeText(f->txtFieldData(kPicSoundField), "new.bmp");
        test::typeText(f->txtFieldData(0), " ");
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(confirmed);
    // A lone blank still counts as criteria, so field 0 appears. Field 3 is kept and field 20
    // holds the new text, all in field order. The end list is untouched.
    EXPECT_EQ("(0,\" \")(3,\"x\")(20,\"new.bmp\")", test::str(s.search.AlphaStartCriteria));
    EXPECT_TRUE(s.search.AlphaEndCriteria.empty());
}

TEST_F(CriteriaWindow, TheSearchWindowHasNoTwentyFirstRowWhereThisOneHasIt)
{
    frmSearch search(pieces(), s.cursor, setup());
    // frmCriteria is built directly here rather than through run, so the kind is set in the state
    // before construction.
    s.search.CriteriaKind = CriteriaAlphaStart;
    frmCriteria criteria(pieces());
    EXPECT_EQ(20, search.rows->rowCount());
    EXPECT_EQ(21, criteria.rows->rowCount());
    EXPECT_NE(nullptr, criteria.findChild<QWidget*>("txtFieldData20"));
    EXPECT_EQ(nullptr, search.findChild<QWidget*>("txtFieldData20"));
}

TEST_F(CriteriaWindow, CancelInAnyWayKeepsTheOldList)
{
    // Three ways out: the Cancel button, closing the frame and Escape. Each must give the same
    // outcome.
    const std::function<void(frmCriteria*)> ways[] = {
        [](frmCriteria* f) { test::click(f, "cmdCancel"); },
        [](frmCriteria* f) { f->close(); },
        [](frmCriteria* f) { test::sendKey(f, Qt::Key_Escape); },
    };
    for (const auto& way : ways) {
        // Each pass resets the list, since every pass edits the same fixture state before
        // cancelling.
        s.search.AlphaEndCriteria = test::list({{1, "Zz"}});
        int outcome = test::kNotClosed;
        const bool confirmed = run(CriteriaAlphaEnd, [&](frmCriteria* f) {
            test::recordOutcome(f, outcome);
            EXPECT_EQ("Setup Alpha Ending Point", f->windowTitle());
            f->txtFieldData(1)->clear();
            test::typeText(f->txtFieldData(3), "q");
            way(f);
        });
        EXPECT_FALSE(confirmed);
        // The recorded outcome is -1 for every way out, and the edits made before cancelling never
        // reach the list.
        EXPECT_EQ(-1, outcome);
        EXPECT_EQ("(1,\"Zz\")", test::str(s.search.AlphaEndCriteria));
    }
}

TEST_F(CriteriaWindow, KindChosenByTheOpenerIsKept)
{
    s.search.AlphaStartCriteria = test::list({{0, "start"}});
    s.search.AlphaEndCriteria = test::list({{0, "end"}});
    // With both lists set, opening the end kind shows the end list. OK leaves CriteriaKind at the
    // kind the opener gave and the start list as it was.
    run(CriteriaAlphaEnd, [](frmCriteria* f) {
        EXPECT_EQ("end", f->txtFieldData(0)->text());
        test::click(f, "cmdOK");
    });
    EXPECT_EQ(CriteriaAlphaEnd, s.search.CriteriaKind);
    EXPECT_EQ("(0,\"end\")", test::str(s.search.AlphaEndCriteria));
    EXPECT_EQ("(0,\"start\")", test::str(s.search.AlphaStartCriteria));
}

} // namespace
} // namespace qiv
