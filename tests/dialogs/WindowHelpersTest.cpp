/*
 * Checks the dialog helpers against fixed numbers. These cover twips-to-pixel conversion at 15
 * twips per pixel with rounding, centring on the screen, the pixel colours of the sunken border,
 * and the bold 8.25 pt font and grey palette of the dialogs with their controls at designed twips.
 * It also covers read-only line edits and tab stops in quarters of the average character width,
 * checked on a rendered list by scanning pixels.
 */
#include "dialogs/WindowHelpers.h"
#include "dialogs/FilteredLineEdit.h"
#include "dialogs/Twips.h"
#include "dialogs/frmEnterName.h"
#include "dialogs/frmOpen.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(Twips, FifteenToThePixel)
{
    // 4785 / 15 is exactly 319. 8 / 15 ≈ 0.53 rounds up to 1, while 7 / 15 ≈ 0.47 rounds down to
    // 0.
    EXPECT_EQ(319, twipsToPx(4785));
    EXPECT_EQ(1, twipsToPx(15));
    EXPECT_EQ(1, twipsToPx(8)); // rounded, not cut
    EXPECT_EQ(0, twipsToPx(7));
    // 240/15 = 16, 720/15 = 48, 1812/15 = 120.8 → 121, 288/15 = 19.2 → 19.
    EXPECT_EQ(QRect(16, 48, 121, 19), twipsRect(240, 720, 1812, 288));
    EXPECT_EQ(4785.0, pxToTwips(319));
}

TEST(WindowHelpers, CenterFormCentresOnTheScreen)
{
    QWidget w;
    w.resize(200, 100);
    CenterForm(&w);
    const QRect screen = w.screen()->geometry();
    // The spare width and height are halved in integers: on a 1920-pixel-wide screen, x is (1920 -
    // 200) / 2 = 860 from the screen's left.
    EXPECT_EQ(screen.x() + (screen.width() - 200) / 2, w.x());
    EXPECT_EQ(screen.y() + (screen.height() - 100) / 2, w.y());
}

TEST(WindowHelpers, SunkenBorderIsDarkAboveAndLeftLightBelowAndRight)
{
    QWidget window;
    window.resize(100, 60);
    QWidget box(&window);
    box.setGeometry(20, 10, 30, 12);
    QImage img(100, 60, QImage::Format_RGB32);
    img.fill(QColor(0xC0, 0xC0, 0xC0));
    {
        QPainter p(&img);
        DrawSunkenBorder(&window, &box, p);
    }
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), grey = qRgb(0xC0, 0xC0, 0xC0);
    // These are the expected line positions around the box at (20,10), size 30×12. The top line is
    // one row above it (9) and the bottom at y + height (22). The left line is three columns
    // before x (17) and the right one three past x + width (53).
    const int l = 17, r = 53, t = 9, b = 22;
    EXPECT_EQ(black, img.pixel(30, t)) << "top";
    EXPECT_EQ(white, img.pixel(30, b)) << "bottom, on the box's bottom edge";
    EXPECT_EQ(black, img.pixel(l, 15)) << "left";
    EXPECT_EQ(white, img.pixel(r, 15)) << "right";
    // Drawn in order top, bottom, left, right: the later line owns a corner.
    EXPECT_EQ(black, img.pixel(l, b));
    EXPECT_EQ(white, img.pixel(r, t));
    // Each line is one pixel wide. The columns either side of the left line and the row above the
    // top line keep the background grey.
    EXPECT_EQ(grey, img.pixel(l - 1, 15));
    EXPECT_EQ(grey, img.pixel(l + 1, 15));
    EXPECT_EQ(grey, img.pixel(30, t - 1));
}

TEST(WindowHelpers, DialogsTakeTheBoldFontAndTheGreyBackground)
{
    frmEnterName form;
    EXPECT_TRUE(form.font().bold());
    EXPECT_DOUBLE_EQ(8.25, form.font().pointSizeF());
    EXPECT_EQ(QColor(0xC0, 0xC0, 0xC0), form.palette().color(QPalette::Window));
    EXPECT_EQ(QColor(0xC0, 0xC0, 0xC0), form.txtName->palette().color(QPalette::Base));
    EXPECT_TRUE(form.txtName->font().bold());
    // Controls sit at their designed twips.
    EXPECT_EQ(twipsRect(240, 720, 1812, 288), form.txtName->geometry());
    // 4785 × 2160 twips gives a form of 319 × 144 pixels.
    EXPECT_EQ(twipsSize(4785, 2160), form.size());

    frmOpen open;
    EXPECT_EQ(twipsRect(5640, 120, 1332, 372), open.findChild<QWidget*>("btnOK")->geometry());
}

TEST(WindowHelpers, SetReadOnlyKeepsTextAndSelection)
{
    QLineEdit box("catalogue");
    // Selection starts at index 2 and runs for three characters, so it covers "tal" of
    // "catalogue".
    box.setSelection(2, 3);
    SetReadOnly(&box);
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_EQ("catalogue", box.text());
    EXPECT_EQ("tal", box.selectedText());
}

TEST(WindowHelpers, TabStopsAreQuartersOfTheAverageCharacter)
{
    QFont font = DialogFont();
    const double avg = QFontMetricsF(font).averageCharWidth();
    // Stops are given in quarter-characters: 40 / 4 = 10 and 100 / 4 = 25 average character
    // widths.
    const std::vector<double> px = TabStopPixels({40, 100}, font);
    ASSERT_EQ(2u, px.size());
    EXPECT_DOUBLE_EQ(10 * avg, px[0]);
    EXPECT_DOUBLE_EQ(25 * avg, px[1]);
}

// The left edge of the first dark run of pixels at or after x on a row band.
int firstInkAfter(const QImage& img, int x, int top, int bottom)
{
    for (int cx = x; cx < img.width(); ++cx)
        for (int y = top; y < bottom; ++y)
            if (qGray(img.pixel(cx, y)) < 100)
                return cx;
    return -1;
}

TEST(WindowHelpers, TabbedListItemsLineUpAtTheStop)
{
    QListWidget list;
    list.resize(400, 80);
    list.setFont(DialogFont());
    list.addItem("A\tB");
    list.addItem("WWWWWW\tB");
    SetTabStops(&list, {120});
    const QImage img = list.grab().toImage();
    const QRect r0 = list.visualItemRect(list.item(0)).translated(list.viewport()->pos());
    const QRect r1 = list.visualItemRect(list.item(1)).translated(list.viewport()->pos());
    // 120 quarter-characters are 30 average characters, truncated to whole pixels.
    const int stopPx = static_cast<int>(TabStopPixels({120}, list.font())[0]);
    // Row 1's text begins at the left edge of the first dark column, which is taken as the start
    // of both rows' text.
    const int textLeft = firstInkAfter(img, 0, r1.top(), r1.bottom());
    ASSERT_GE(textLeft, 0) << "no text drawn";
    // The B of both rows starts at the same column, one stop from the text.
    const int b0 = firstInkAfter(img, textLeft + stopPx - 4, r0.top(), r0.bottom());
    const int b1 = firstInkAfter(img, textLeft + stopPx - 4, r1.top(), r1.bottom());
    EXPECT_EQ(b0, b1);
    EXPECT_NEAR(textLeft + stopPx, b0, 3);
}

} // namespace
} // namespace qiv
