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
        test::CatalogFixture cat(dir.path(), "SONGS", {10, 20, 0, 10});
        cat.setField(1, "Title", 20, AttrKey);
        cat.setField(kPicSoundField, "Pictures", 40);
        load(cat);
    }

    void run(int kind, const std::function<void(frmCriteria*)>& script)
    {
        ModalScript driver("frmCriteria", [&](QWidget* w) { script(static_cast<frmCriteria*>(w)); });
        showCriteriaDialog(nullptr, kind);
    }
};

TEST_F(CriteriaWindow, ShowsTheTwentyFirstFieldAndTakesItsText)
{
    state().AlphaStartCriteria = test::list({{3, "x"}, {kPicSoundField, "old.bmp"}});
    run(CriteriaAlphaStart, [](frmCriteria* f) {
        EXPECT_EQ("Setup Alpha Starting Point", f->windowTitle());
        EXPECT_FALSE(f->lblFieldName(kPicSoundField)->isHidden());
        EXPECT_FALSE(f->txtFieldData(kPicSoundField)->isHidden());
        EXPECT_EQ("Pictures      ", f->lblFieldName(kPicSoundField)->text());
        EXPECT_EQ("old.bmp", f->txtFieldData(kPicSoundField)->text());
        EXPECT_TRUE(f->txtFieldData(2)->isHidden());
        EXPECT_EQ("x", f->txtFieldData(3)->text());
        f->txtFieldData(kPicSoundField)->clear();
        test::typeText(f->txtFieldData(kPicSoundField), "new.bmp");
        test::typeText(f->txtFieldData(0), " ");
        test::click(f, "cmdOK");
    });
    EXPECT_EQ(0, state().DlgCancelled);
    EXPECT_EQ("(0,\" \")(3,\"x\")(20,\"new.bmp\")", test::str(state().AlphaStartCriteria));
    EXPECT_TRUE(state().AlphaEndCriteria.empty());
}

TEST_F(CriteriaWindow, TheSearchWindowHasNoTwentyFirstRowWhereThisOneHasIt)
{
    frmSearch search;
    state().CriteriaKind = CriteriaAlphaStart;
    frmCriteria criteria;
    EXPECT_EQ(20, search.rows->rowCount());
    EXPECT_EQ(21, criteria.rows->rowCount());
    EXPECT_NE(nullptr, criteria.findChild<QWidget*>("txtFieldData20"));
    EXPECT_EQ(nullptr, search.findChild<QWidget*>("txtFieldData20"));
}

TEST_F(CriteriaWindow, CancelInAnyWayKeepsTheOldList)
{
    const std::function<void(frmCriteria*)> ways[] = {
        [](frmCriteria* f) { test::click(f, "cmdCancel"); },
        [](frmCriteria* f) { f->close(); },
        [](frmCriteria* f) { test::sendKey(f, Qt::Key_Escape); },
    };
    for (const auto& way : ways) {
        state().AlphaEndCriteria = test::list({{1, "Zz"}});
        state().DlgCancelled = 0;
        run(CriteriaAlphaEnd, [&](frmCriteria* f) {
            EXPECT_EQ("Setup Alpha Ending Point", f->windowTitle());
            f->txtFieldData(1)->clear();
            test::typeText(f->txtFieldData(3), "q");
            way(f);
        });
        EXPECT_EQ(-1, state().DlgCancelled);
        EXPECT_EQ("(1,\"Zz\")", test::str(state().AlphaEndCriteria));
    }
}

TEST_F(CriteriaWindow, KindChosenByTheOpenerIsKept)
{
    state().AlphaStartCriteria = test::list({{0, "start"}});
    state().AlphaEndCriteria = test::list({{0, "end"}});
    run(CriteriaAlphaEnd, [](frmCriteria* f) {
        EXPECT_EQ("end", f->txtFieldData(0)->text());
        test::click(f, "cmdOK");
    });
    EXPECT_EQ(CriteriaAlphaEnd, state().CriteriaKind);
    EXPECT_EQ("(0,\"end\")", test::str(state().AlphaEndCriteria));
    EXPECT_EQ("(0,\"start\")", test::str(state().AlphaStartCriteria));
}

} // namespace
} // namespace qiv
