#include "dialogs/Printer.h"

#include <QApplication>
#include <QFontDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(PrinterFonts, LogFontAndQFontCarryFaceWeightItalicUnderline)
{
    LogFont lf;
    lf.FaceName = "DejaVu Sans";
    lf.Weight = 700;
    lf.Italic = true;
    const QFont f = fontFromLogFont(lf, 12);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_FALSE(f.underline());
    EXPECT_EQ(12, f.pointSize());
    const LogFont back = logFontFrom(f);
    EXPECT_EQ(700, back.Weight);
    EXPECT_TRUE(back.Italic);
}

TEST(PrinterFonts, CancellingTheDialogGivesPointSizeZero)
{
    LogFont lf;
    lf.FaceName = "DejaVu Sans";
    int32_t size = 10;
    int32_t len = -1;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFontDialog*>(w))
                d->reject();
    });
    GetFont(nullptr, nullptr, lf, size, len);
    EXPECT_EQ(0, size);
    EXPECT_EQ(-1, len);

    size = 10;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFontDialog*>(w))
                d->accept();
    });
    GetFont(nullptr, nullptr, lf, size, len);
    EXPECT_GT(size, 0);
    EXPECT_EQ(static_cast<int32_t>(lf.FaceName.size()), len);
}

} // namespace
} // namespace qiv
