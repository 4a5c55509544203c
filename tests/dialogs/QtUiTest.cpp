/*
 * Tests QtUi, the Qt implementation of the program's interface. Each test installs it with setUi
 * and puts the previous one back afterwards. Message boxes map their buttons, Escape and the frame
 * close to answers, convert their text and fall back to a default title. The progress gauge is a
 * window of its own, modal only over a modal window, and its Cancel marks the run for StepProgress
 * to report. A repeated busy pointer is undone by one clear, and EnterName and EnterNumber pass on
 * their dialog's outcome.
 */
#include "dialogs/QtUi.h"
#include "dialogs/ValueDialog.h"
#include "dialogs/frmGauge.h"

#include "platform/Progress.h"
#include "store/Prompts.h"
#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "support/ParamNames.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::ModalScript;

// Installs the real interface for one test.
class WithQtUi : public ::testing::Test
{
protected:
    // setUi returns the interface it replaces, which is kept here to be put back.
    WithQtUi()
        : m_previous(setUi(&qt))
    {
    }
    ~WithQtUi() override
    {
        // HideProgress runs before the old interface returns, so no gauge stays up after QtUi is
        // removed.
        HideProgress();
        setUi(m_previous);
    }

    test::TempProgramDir dir;
    QtUi qt;

private:
    UserInterface* m_previous;
};

using QtUiBox = WithQtUi;

struct BoxCase
{
    MsgButtons buttons;
    const char* action; // a button's text, or "Escape" / "Close"
    int answer;
};

class QtUiBoxAnswers : public WithQtUi, public ::testing::WithParamInterface<BoxCase>
{
};

TEST_P(QtUiBoxAnswers, ButtonPressedIsTheAnswer)
{
    const BoxCase c = GetParam();
    ModalScript driver("MsgBox", [&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        // A numeric action is a QMessageBox standard button value. It is read with toInt and
        // compared against each button's standard button.
        const QString action = c.action;
        if (action == "Escape")
            test::sendKey(box, Qt::Key_Escape);
        else if (action == "Close")
            box->close();
        else {
            for (QAbstractButton* b : box->buttons())
                if (box->standardButton(b) == QMessageBox::StandardButton(action.toInt()))
                    b->click();
        }
    });
    EXPECT_EQ(c.answer, MsgBox("Go on?", c.buttons, MsgIcon::Question, "Check"));
}

// Escape and the frame close give Cancel where the box has one. A Yes/No box has no Cancel, so
// Escape gives No, and an OK box gives OK.
INSTANTIATE_TEST_SUITE_P(Sets, QtUiBoxAnswers,
    ::testing::Values(BoxCase {MsgButtons::YesNoCancel, "16384", AnsYes}, // QMessageBox::Yes
        BoxCase {MsgButtons::YesNoCancel, "65536", AnsNo}, BoxCase {MsgButtons::YesNoCancel, "Escape", AnsCancel},
        BoxCase {MsgButtons::YesNoCancel, "Close", AnsCancel}, BoxCase {MsgButtons::YesNo, "Escape", AnsNo},
        BoxCase {MsgButtons::RetryCancel, "524288", AnsRetry}, // QMessageBox::Retry
        BoxCase {MsgButtons::AbortRetryIgnore, "1048576", AnsIgnore}, BoxCase {MsgButtons::OK, "Escape", AnsOK}),
    [](const auto& row) {
        return test::rowName(
            row.index, {"Buttons", std::to_string(static_cast<int>(row.param.buttons)), row.param.action});
    });

TEST_F(QtUiBox, ShowsTheConvertedTextTitleAndIcon)
{
    ModalScript driver("MsgBox", [](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        // The bytes are converted from Windows-1252 as the expected text shows, with CR LF
        // becoming a single line break.
        EXPECT_EQ(QString::fromUtf8("Caf\u00e9 \u20ac\nLine 2"), box->text());
        EXPECT_EQ("File Error", box->windowTitle());
        // The Exclamation icon shows as Qt's Warning icon.
        EXPECT_EQ(QMessageBox::Warning, box->icon());
        EXPECT_EQ(Qt::PlainText, box->textFormat());
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(AnsOK, MsgBox("Caf\xe9 \x80\r\nLine 2", MsgButtons::OK, MsgIcon::Exclamation, "File Error"));
}

TEST_F(QtUiBox, ABoxWithoutATitleBearsTheProgramsTitle)
{
    // The default title is used only where the call gives none; the second box keeps its own "File
    // Error".
    qt.setDefaultTitle("QIVANTA Your Holdings");
    QStringList titles;
    auto read = [&titles](QWidget* w) {
        titles << w->windowTitle();
        // Wide enough for the window manager to show the whole title.
        QFont bold = w->font();
        bold.setBold(true);
        EXPECT_GT(w->width(), QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + 64);
        static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    };
    {
        ModalScript driver("MsgBox", read);
        MsgBox("Entry number is out of range.");
    }
    {
        ModalScript driver("MsgBox", read);
        MsgBox("Disk full", MsgButtons::OK, MsgIcon::Critical, "File Error");
    }
    EXPECT_EQ((QStringList {"QIVANTA Your Holdings", "File Error"}), titles);
}

using QtUiGauge = WithQtUi;

TEST_F(QtUiGauge, GaugeStandsAloneAndItsCancelReachesTheRun)
{
    QMainWindow main;
    main.show();
    main.setEnabled(false); // what a run does before ShowProgress

    ShowProgress(1000, "Searching BOOKS", true);
    frmGauge* gauge = qt.gauge();
    ASSERT_NE(nullptr, gauge);
    EXPECT_TRUE(gauge->isVisible());
    EXPECT_FALSE(gauge->isModal());
    // The gauge has no parent, so it stays enabled while the disabled main window is up.
    EXPECT_EQ(nullptr, gauge->parentWidget());
    EXPECT_TRUE(gauge->isEnabled());
    // Gauge1 counts in percent from 1 to 100: 30 steps of a 1000-step run give 3.
    EXPECT_EQ(1, gauge->Gauge1->minimum());
    EXPECT_EQ(100, gauge->Gauge1->maximum());
    EXPECT_EQ("Searching BOOKS", gauge->lblMessage->text());
    ASSERT_TRUE(gauge->cmdCancel->isEnabled());

    for (int i = 0; i < 30; ++i)
        ASSERT_FALSE(StepProgress());
    EXPECT_EQ(3, gauge->Gauge1->value());

    // A frame close does not remove the gauge; Cancel only marks the run.
    gauge->close();
    EXPECT_TRUE(gauge->isVisible());
    gauge->cmdCancel->click();
    EXPECT_TRUE(gauge->isVisible());
    // After Cancel the next StepProgress answers true, which is how the run learns of it.
    EXPECT_TRUE(StepProgress());

    HideProgress();
    // After HideProgress the interface holds no gauge.
    EXPECT_EQ(nullptr, qt.gauge());
}

// A window of its own takes no input while a modal window (the catalogue
// maintenance window) is up: the gauge shown over one is modal itself, so
// that a press of its Cancel, as the window system delivers it, reaches
// the run, and the window beneath takes none.
TEST_F(QtUiGauge, OverAModalWindowTheGaugeIsModalAndItsCancelReachesTheRun)
{
    QDialog window;
    auto* button = new QPushButton("Delete", &window);
    button->setGeometry(10, 10, 80, 30);
    bool windowClicked = false;
    QObject::connect(button, &QPushButton::clicked, [&windowClicked] { windowClicked = true; });
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    // The dialog must already be the active modal window when the run starts, or the case under
    // test would not arise.
    ASSERT_EQ(&window, QApplication::activeModalWidget());

    ShowProgress(1000, "Rebuilding Catalog....", true);
    frmGauge* gauge = qt.gauge();
    ASSERT_NE(nullptr, gauge);
    EXPECT_EQ(Qt::ApplicationModal, gauge->windowModality());
    // The gauge takes over as the active modal window from the dialog beneath it.
    EXPECT_EQ(gauge, QApplication::activeModalWidget());
    ASSERT_NE(nullptr, gauge->windowHandle());

    // A click aimed at the Delete button is delivered through the window system, as a real press
    // would be.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    EXPECT_FALSE(windowClicked) << "the window beneath the gauge took a click";
    EXPECT_FALSE(StepProgress());
    QTest::mouseClick(gauge->windowHandle(), Qt::LeftButton, {}, gauge->cmdCancel->geometry().center());
    EXPECT_TRUE(StepProgress()) << "the gauge's Cancel did not reach the run";
    HideProgress();
}

TEST_F(QtUiGauge, GreyedCancelCannotBePressed)
{
    // Passing false greys out Cancel while leaving it visible.
    ShowProgress(500, "Sorting", false);
    frmGauge* gauge = qt.gauge();
    ASSERT_NE(nullptr, gauge);
    EXPECT_TRUE(gauge->cmdCancel->isVisible());
    EXPECT_FALSE(gauge->cmdCancel->isEnabled());
    // Neither Escape nor a click on the greyed button cancels: all 500 steps report no cancel, and
    // the bar ends at 100.
    test::sendKey(gauge, Qt::Key_Escape);
    gauge->cmdCancel->click(); // a disabled button ignores the click
    for (int i = 0; i < 500; ++i)
        ASSERT_FALSE(StepProgress());
    EXPECT_EQ(100, gauge->Gauge1->value());
}

TEST_F(QtUiGauge, SmallRunShowsNoWindow)
{
    // A run of 149 steps shows no gauge window at all.
    ShowProgress(149, "Searching", true);
    EXPECT_EQ(nullptr, qt.gauge());
}

TEST_F(QtUiGauge, BusyPointerDoesNotNest)
{
    // Two sets are undone by one clear, so the wait pointer is pushed only once; a second clear
    // with nothing set leaves no override cursor.
    SetBusyPointer();
    SetBusyPointer();
    ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
    EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
    ClearBusyPointer();
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    ClearBusyPointer();
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

using QtUiPrompts = WithQtUi;

TEST_F(QtUiPrompts, WrappersAnswerTheDialogsOutcome)
{
    {
        ModalScript driver("frmEnterName", [](QWidget* w) {
            test::click(w, "cmdCancel");
            EXPECT_EQ(-1, static_cast<ValueDialog*>(w)->DlgCancelled);
        });
        // Cancelling the name dialog makes EnterName return no value.
        EXPECT_FALSE(EnterName(NamePrompt {"Rename Catalog", "Enter New Catalog Name", 8, "", "0", ""}));
    }
    {
        ModalScript driver("frmEnterNumber", [](QWidget* w) {
            // The number box is found by its object name, because the dialog is handled here only
            // as a plain QWidget.
            test::typeText(w->findChild<QWidget*>("txtNumber"), "12");
            test::click(w, "cmdOK");
            EXPECT_EQ(0, static_cast<ValueDialog*>(w)->DlgCancelled);
        });
        // A confirmed OK makes EnterNumber answer with the typed digits.
        EXPECT_EQ(std::optional<std::string>("12"), EnterNumber(NumberPrompt {"Reserve Space", "Entries", 4, 0}));
    }
}

} // namespace
} // namespace qiv
