#include "SearchFixture.h"

#include "search/frmCriteria.h"
#include "search/frmSearch.h"

#include "dialogs/Twips.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

#include <memory>
#include <tuple>
#include <type_traits>

namespace qiv {
namespace {

class RowLayout : public test::SearchDialogTest
{
protected:
    // Every field in use, the 21st included.
    void allFields()
    {
        test::CatalogFixture cat(dir.path(), "FULL", {});
        for (int i = 0; i < kFieldCount; ++i)
            cat.setField(i, "Field " + std::to_string(i), 30, i == 3 ? AttrKey : AttrPlain);
        load(cat);
    }

    // Scrolls the row's box, with its frame, to the top of the area, as far
    // as the scroll bars go.
    static void scrollTo(CriteriaRows* rows, int row)
    {
        rows->horizontalScrollBar()->setValue(0);
        rows->verticalScrollBar()->setValue(rows->box(row)->y() - 1);
    }

    static QRect inWindow(QWidget* window, QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

    // Where a window built for the loaded catalogue puts itself and its rows.
    struct Placed
    {
        QSize size;
        QPoint ok; // the OK button
        bool scrolls; // the rows area shows a scroll bar
        bool rowsWhole; // every used row shows whole without scrolling
    };

    template <class Form> Placed placed()
    {
        std::unique_ptr<Form> owned;
        if constexpr (std::is_same_v<Form, frmSearch>)
            owned = std::make_unique<Form>(pieces(), s.cursor, setup());
        else
            owned = std::make_unique<Form>(pieces());
        Form& form = *owned;
        form.show();
        QApplication::processEvents();
        CriteriaRows* rows = form.rows;
        bool whole = true;
        for (int i = 0; i < Form::kRows; ++i)
            if (rows->box(i)->isVisible())
                whole = whole && rows->viewport()->rect().contains(inWindow(rows->viewport(), rows->box(i)));
        const Placed p {form.size(), form.cmdOK->pos(),
            rows->verticalScrollBar()->isVisible() || rows->horizontalScrollBar()->isVisible(), whole};
        form.hide();
        return p;
    }

    // Each used row can be scrolled into view, whole, and the buttons are
    // always inside the window and clear of the rows.
    static void expectAllReachable(QDialog* form, CriteriaRows* rows, int rowCount)
    {
        form->show();
        const QRect window = form->rect();
        const QRect area = rows->geometry();
        EXPECT_TRUE(window.contains(area)) << "the rows area lies inside the window";
        for (const char* name : {"cmdOK", "cmdCancel"}) {
            auto* b = form->findChild<QPushButton*>(name);
            ASSERT_NE(nullptr, b);
            EXPECT_TRUE(b->isVisible());
            EXPECT_TRUE(window.contains(b->geometry())) << name;
            EXPECT_FALSE(area.intersects(b->geometry())) << name;
        }
        for (int i = 0; i < rowCount; ++i) {
            scrollTo(rows, i);
            const QRect box = inWindow(rows->viewport(), rows->box(i));
            EXPECT_TRUE(rows->viewport()->rect().contains(box)) << "row " << i;
        }
        // The window stays on the screen.
        const QRect avail = form->screen()->availableGeometry();
        EXPECT_LE(form->height(), avail.height());
        EXPECT_LE(form->width(), avail.width());
        form->hide();
    }
};

TEST_F(RowLayout, RowsFollowTheFontMeasures)
{
    test::CatalogFixture cat(dir.path(), "CAT", {10, 0, 10});
    load(cat);
    s.fonts.CharMaxWidthTw = 150;
    s.fonts.CharAvgWidthTw = 90;
    s.fonts.LineHeightTw = 300;

    frmSearch search(pieces(), s.cursor, setup());
    search.show(); // the scroll area places its viewport when shown
    // Label at 135 twips, 14 x 150 - 800 = 1300 twips wide; the box 3 pixels
    // further, 40 x (90 + 30) = 4800 twips wide; row 0 at 1260 twips.
    const QRect label0 = inWindow(&search, search.lblFieldName(0));
    const QRect box0 = inWindow(&search, search.txtFieldData(0));
    EXPECT_EQ(QRect(9, 84, 87, 20), label0);
    EXPECT_EQ(QPoint(99, 84), box0.topLeft());
    EXPECT_EQ(320, box0.width());
    EXPECT_EQ(search.txtFieldData(0)->minimumSizeHint().height(), box0.height());
    EXPECT_EQ(box0.height() + 3, search.rows->pitch());
    EXPECT_EQ(84 + 2 * search.rows->pitch(), inWindow(&search, search.txtFieldData(2)).y());

    s.search.CriteriaKind = CriteriaAlphaStart;
    frmCriteria criteria(pieces());
    criteria.show();
    // Label at 120 twips, 14 x 150 = 2100 twips wide; row 0 at 120 twips.
    EXPECT_EQ(QRect(8, 8, 140, 20), inWindow(&criteria, criteria.lblFieldName(0)));
    EXPECT_EQ(QPoint(151, 8), inWindow(&criteria, criteria.txtFieldData(0)).topLeft());
    EXPECT_EQ(320, criteria.txtFieldData(0)->width());
}

TEST_F(RowLayout, FewRowsKeepTheDesignSize)
{
    s.fonts.CharMaxWidthTw = 150;
    s.fonts.CharAvgWidthTw = 90;
    s.fonts.LineHeightTw = 300;
    s.search.CriteriaKind = CriteriaAlphaEnd;

    // The design: a catalogue without a field in use, nothing to make room for.
    test::CatalogFixture none(dir.path(), "NONE", {});
    load(none);
    const Placed bareSearch = placed<frmSearch>();
    const Placed bareCriteria = placed<frmCriteria>();

    // Two short rows fit the design: the windows and their buttons stay as
    // they are, and the rows show whole without scrolling.
    test::CatalogFixture twoFields(dir.path(), "FEW", {10, 10});
    load(twoFields);
    const Placed fewSearch = placed<frmSearch>();
    const Placed fewCriteria = placed<frmCriteria>();
    for (const auto& [bare, got, name] :
        {std::tuple {bareSearch, fewSearch, "search"}, std::tuple {bareCriteria, fewCriteria, "criteria"}}) {
        EXPECT_EQ(bare.size, got.size) << name;
        EXPECT_EQ(bare.ok, got.ok) << name;
        EXPECT_FALSE(got.scrolls) << name;
        EXPECT_TRUE(got.rowsWhole) << name;
    }

    // Every field in use at this line height does not fit the design: the
    // window grows, and scrolls where the screen ends, with its buttons
    // below the rows.
    allFields();
    const Placed manySearch = placed<frmSearch>();
    const Placed manyCriteria = placed<frmCriteria>();
    for (const auto& [few, many, name] :
        {std::tuple {fewSearch, manySearch, "search"}, std::tuple {fewCriteria, manyCriteria, "criteria"}}) {
        EXPECT_TRUE(many.size.height() > few.size.height() || many.scrolls) << name;
        EXPECT_GE(many.ok.y(), few.ok.y()) << name;
    }

    // No text of the search window is cut off, and the help text stays
    // above the case box.
    frmSearch search(pieces(), s.cursor, setup());
    for (QWidget* w : std::initializer_list<QWidget*> {search.optAlpha, search.optSequential, search.Label2})
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
    EXPECT_GE(search.Label7->height(), search.Label7->heightForWidth(search.Label7->width()));
    EXPECT_LT(search.Label7->geometry().bottom(), search.chkCaseSense->y());
}

TEST_F(RowLayout, EveryRowAndTheButtonsStayReachableInTheSearchWindow)
{
    allFields();
    frmSearch form(pieces(), s.cursor, setup());
    expectAllReachable(&form, form.rows, frmSearch::kRows);
    // The rows never run under the help texts.
    EXPECT_LT(form.rows->geometry().right(), form.Label5->x());
    EXPECT_LT(form.rows->geometry().right(), form.Label7->x());
}

TEST_F(RowLayout, EveryRowAndTheButtonsStayReachableInTheCriteriaWindow)
{
    allFields();
    s.search.CriteriaKind = CriteriaAlphaStart;
    frmCriteria form(pieces());
    expectAllReachable(&form, form.rows, frmCriteria::kRows);
}

TEST_F(RowLayout, RowsBeyondTheAreaAreReachedByScrolling)
{
    allFields();
    QWidget window;
    window.resize(600, 200);
    CriteriaRows rows(s.catalog, s.fonts, kFieldCount, &window);
    rows.LayOut(120, 120, 1500);
    rows.placeArea(600, 150);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(rows.verticalScrollBar()->isVisible());
    for (int i = 0; i < kFieldCount; ++i) {
        scrollTo(&rows, i);
        EXPECT_TRUE(rows.viewport()->rect().contains(inWindow(rows.viewport(), rows.box(i)))) << "row " << i;
    }
}

TEST_F(RowLayout, ShownBoxesAreFramedHiddenOnesAreNot)
{
    test::CatalogFixture cat(dir.path(), "CAT", {10, 0, 10});
    load(cat);
    s.search.CriteriaKind = CriteriaAlphaStart;
    frmCriteria form(pieces());
    form.show();
    const QImage img = form.grab().toImage();
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), grey = qRgb(0xC0, 0xC0, 0xC0);
    for (int row : {0, 1, 2}) {
        const QRect box = inWindow(&form, form.txtFieldData(row));
        const int midY = box.center().y();
        const bool shown = row != 1;
        EXPECT_EQ(shown ? black : grey, img.pixel(box.left() - 3, midY)) << "left of row " << row;
        EXPECT_EQ(shown ? black : grey, img.pixel(box.center().x(), box.top() - 1)) << "above row " << row;
        EXPECT_EQ(shown ? white : grey, img.pixel(box.right() + 4, midY)) << "right of row " << row;
    }
}

TEST_F(RowLayout, WithoutMeasuresTheWindowsOwnFontIsMeasured)
{
    allFields();
    // Start-up has not measured the main window's font.
    s.fonts.CharMaxWidthTw = 0;
    s.fonts.CharAvgWidthTw = 0;
    s.fonts.LineHeightTw = 0;
    frmSearch form(pieces(), s.cursor, setup());
    const QRect label = inWindow(&form, form.lblFieldName(0));
    const QRect box = inWindow(&form, form.txtFieldData(0));
    EXPECT_GT(label.width(), 0);
    EXPECT_GT(label.height(), 0);
    EXPECT_EQ(label.right() + 1 + 3, box.left());
    EXPECT_GT(box.width(), 0);
}

} // namespace
} // namespace qiv
