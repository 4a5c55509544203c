// What a user sees of the main window besides the entry: the caret after
// the commands that start a new entry, grey menus that can still be read,
// status panels that hold their texts, no scroll bars with nothing to scroll,
// and the About box.

#include "MainWindowFixture.h"
#include "support/ParamNames.h"

#include "mainwin/frmAbout.h"
#include "store/CatalogSession.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <functional>

namespace qiv::test {
namespace {

// --- the caret --------------------------------------------------------------

struct CaretCase
{
    const char* label;
    std::function<void(frmQIVMain&)> command;
};

void PrintTo(const CaretCase& c, std::ostream* os)
{
    *os << c.label;
}

class CaretTest : public MainWindowTest, public ::testing::WithParamInterface<CaretCase>
{
protected:
    FieldBox* box(int i) const { return window->fieldScreen()->box(i); }
};

// The caret stands in the third box; the command runs while another window
// is the active one (as the "Saving..." window is for a moment during Save),
// and the main window is activated again afterwards. Typing then goes into
// the first box.
TEST_P(CaretTest, GoesToTheFirstBoxEvenAfterAnotherWindowWasActive)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    showEntry(2);
    activate();
    box(2)->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(2, window->focusedField());

    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 1000));
    GetParam().command(*window);
    other.hide();
    activate();

    EXPECT_EQ(0, window->focusedField());
    EXPECT_EQ(box(0), QApplication::focusWidget());
}

const CaretCase kCaretCases[] = {
    {"SaveOfAnExistingEntry", [](frmQIVMain& w) { w.trigger(Command::ESaveEntry); }},
    {"SaveOfANewEntry",
        [](frmQIVMain& w) {
            w.mnuEEraseScreen_Click();
            w.setBoxText(0, "ASTER");
            w.trigger(Command::ESaveEntry);
        }},
    {"SaveButton", [](frmQIVMain& w) { w.button(Command::ButtonSave)->click(); }},
    {"EraseScreen", [](frmQIVMain& w) { w.trigger(Command::EEraseScreen); }},
    {"ClearButton", [](frmQIVMain& w) { w.button(Command::ButtonClear)->click(); }},
};

INSTANTIATE_TEST_SUITE_P(Commands, CaretTest, ::testing::ValuesIn(kCaretCases),
    [](const ::testing::TestParamInfo<CaretCase>& row) { return rowName(row.index, {row.param.label}); });

// --- grey menus -------------------------------------------------------------

double luminance(QColor c)
{
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The contrast of the darkest pixel in the rectangle (the ink of its text)
// against its most frequent colour (the background). A frame drawn at the
// rectangle's edges is left out.
double inkContrast(const QImage& image, const QRect& rect)
{
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    QMap<QRgb, int> counts;
    double ink = 1.0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++counts[c.rgb()];
            ink = std::min(ink, luminance(c));
        }
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    return (luminance(QColor(background)) + 0.05) / (ink + 0.05);
}

TEST_F(MainWindowTest, GreyMenuTitlesAndItemsCanBeRead)
{
    writeLock(999);
    ASSERT_TRUE(load()); // no catalogue: Edit and View are grey
    QMenuBar* bar = window->menuBar();
    const QImage barImage = bar->grab().toImage();
    const qreal ratio = barImage.devicePixelRatio();
    for (Menu m : {Menu::Edit, Menu::View}) {
        const std::string name(objectNameOf(m));
        QMenu* menu = bar->findChild<QMenu*>(QString::fromStdString(name));
        ASSERT_NE(nullptr, menu);
        ASSERT_FALSE(menu->isEnabled());
        const QRect r = bar->actionGeometry(menu->menuAction());
        ASSERT_FALSE(r.isEmpty());
        const QRect px(QPoint(int(r.left() * ratio), int(r.top() * ratio)),
            QPoint(int(r.right() * ratio), int(r.bottom() * ratio)));
        EXPECT_GE(inkContrast(barImage, px), 3.0) << name;
    }

    // A grey item of an open menu: without a catalogue there is nothing to
    // re-index.
    QMenu* utilities = bar->findChild<QMenu*>(QString::fromStdString(std::string(objectNameOf(Menu::Utilities))));
    QAction* item = window->action(Command::UReIndex);
    ASSERT_TRUE(utilities->isEnabled());
    ASSERT_FALSE(item->isEnabled());
    utilities->popup(window->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(utilities, 1000));
    const QImage menuImage = utilities->grab().toImage();
    const qreal menuRatio = menuImage.devicePixelRatio();
    const QRect r = utilities->actionGeometry(item);
    const QRect px(QPoint(int(r.left() * menuRatio), int(r.top() * menuRatio)),
        QPoint(int(r.right() * menuRatio), int(r.bottom() * menuRatio)));
    EXPECT_GE(inkContrast(menuImage, px), 3.0);
    utilities->close();
}

// --- status panels ----------------------------------------------------------

// The status bar shows one panel per row of the panel table, left to right
// in the table's order, and each command's panel is the one it writes.
TEST_F(MainWindowTest, StatusBarHasOnePanelPerTableRowInOrder)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    auto* bar = window->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    ASSERT_NE(nullptr, bar);
    const QList<QLabel*> labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(kPanelCount, static_cast<std::size_t>(labels.size()));
    int lastX = -1;
    for (const PanelDef& row : panelTable()) {
        auto* label = bar->findChild<QLabel*>(QString::fromLatin1(objectNameOf(row.panel)));
        ASSERT_NE(nullptr, label) << objectNameOf(row.panel);
        EXPECT_GT(label->x(), lastX) << objectNameOf(row.panel) << " is out of the table's order";
        lastX = label->x();
        const QString text = QStringLiteral("mark ") + QString::fromLatin1(objectNameOf(row.panel));
        window->setPanel(row.panel, text);
        EXPECT_EQ(text, label->text());
        EXPECT_EQ(text, window->panel(row.panel));
    }
}

struct PanelCase
{
    Panel panel;
    const char* text;
};

void PrintTo(const PanelCase& c, std::ostream* os)
{
    *os << objectNameOf(c.panel) << " " << c.text;
}

class PanelTest : public MainWindowTest, public ::testing::WithParamInterface<PanelCase>
{
protected:
    // Whether the panel shows its whole text.
    bool fits(Panel panel)
    {
        QApplication::processEvents();
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(objectNameOf(panel)));
        const int room = label->contentsRect().width() - label->indent();
        return label->fontMetrics().horizontalAdvance(label->text()) <= room
            && label->sizeHint().width() <= label->width();
    }
};

TEST_P(PanelTest, HoldsItsWidestTextInTheFontInUse)
{
    const PanelCase c = GetParam();
    makeBooks(kThree);
    ASSERT_TRUE(load());
    window->setPanel(c.panel, QLatin1String(c.text));
    EXPECT_TRUE(fits(c.panel)) << "in the window's font";

    QFont larger = window->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    window->setFont(larger);
    EXPECT_TRUE(fits(c.panel)) << "in a larger font";
}

const PanelCase kPanelCases[] = {
    {Panel::Entry, "Entry # 10000011"},
    {Panel::Entry, "Entry # 99999999"},
    {Panel::Entry, "CATALOG FULL"},
    {Panel::PrintJob, "PAGE OPEN"},
    {Panel::Deleted, "SEE MEMO"},
    {Panel::Sorted, "UNSORTED"},
    {Panel::RptDest, "MAIN WINDOW"},
    {Panel::RptDest, "QUICK VIEW"},
    {Panel::SearchMode, "Global Search"},
};

INSTANTIATE_TEST_SUITE_P(
    Texts, PanelTest, ::testing::ValuesIn(kPanelCases), [](const ::testing::TestParamInfo<PanelCase>& row) {
        return rowName(row.index, {objectNameOf(row.param.panel), row.param.text});
    });

// --- scroll bars ------------------------------------------------------------

struct EmptyScreenCase
{
    const char* label;
    bool damagedCatalogue; // QIV.INI names a catalogue that cannot be opened
};

void PrintTo(const EmptyScreenCase& c, std::ostream* os)
{
    *os << c.label;
}

class EmptyScreenTest : public MainWindowTest, public ::testing::WithParamInterface<EmptyScreenCase>
{
};

TEST_P(EmptyScreenTest, ShowsNoScrollBars)
{
    if (GetParam().damagedCatalogue) {
        makeBooks(kThree);
        TempProgramDir::writeFile(books->datPath(), std::string(40, '\x7f'));
        ui.expectBox("The catalog BOOKS could not be opened. BOOKS.DAT is too short to hold its header: it is "
                     "damaged.",
            AnsOK);
    } else {
        writeLock(999);
    }
    ASSERT_TRUE(load());
    ASSERT_TRUE(st.CatName.empty());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 1000));
    QApplication::processEvents();
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(nullptr, scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Screens, EmptyScreenTest,
    ::testing::Values(EmptyScreenCase {"NoCatalogue", false}, EmptyScreenCase {"RefusedCatalogue", true}),
    [](const ::testing::TestParamInfo<EmptyScreenCase>& row) { return rowName(row.index, {row.param.label}); });

// --- About ------------------------------------------------------------------

TEST_F(MainWindowTest, AboutShowsTheMemoryAndEachCaptionBesideItsValue)
{
    EXPECT_EQ("16,384K", formatMemoryK(16ull * 1024 * 1024));
    EXPECT_EQ("1K", formatMemoryK(1024));
    EXPECT_GT(physicalMemoryBytes(), 0u); // /proc/meminfo says its size is 0

    frmAbout about(nullptr);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, 1000));
    auto label = [&about](const char* name) { return about.findChild<QLabel*>(QLatin1String(name)); };
    EXPECT_TRUE(label("lblMemory")->text().endsWith(QLatin1Char('K')));
    EXPECT_EQ(label("Label3")->geometry().center().y(), label("lblProcessor")->geometry().center().y());
    EXPECT_EQ(label("Label4")->geometry().center().y(), label("lblMemory")->geometry().center().y());
    EXPECT_LT(label("Label3")->geometry().right(), label("lblProcessor")->geometry().left());
    about.cmdOK_Click();
}

} // namespace
} // namespace qiv::test
