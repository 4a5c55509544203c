// The main window on a real X display with a real window manager, typed
// into with xdotool as a user types: where the caret goes when the window
// manager moves the activation to the "Saving..." window during Save and
// back to the main window afterwards. The offscreen tests cannot see these
// activation changes.

#include "XSession.h"

#include "maintenance/frmCatMaint.h"
#include "maintenance/frmCatMaintLists.h"
#include "mainwin/MainWindowFixture.h"
#include "store/CatalogSession.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

namespace qiv::test {
namespace {

constexpr int kWaitMs = 5000;

// Keeps the "Saving..." window up, once it is shown, until the window
// manager has made it the active window (or a while has passed): on a fast
// machine Save is over before the window manager gets to it, which hides
// what happens when it is not.
class HoldSavingWindow : public QObject
{
public:
    HoldSavingWindow() { qApp->installEventFilter(this); }
    ~HoldSavingWindow() override { qApp->removeEventFilter(this); }

    bool shown = false;
    bool wasActive = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmBldIndex") && !shown) {
            shown = true;
            QPointer<QWidget> saving = static_cast<QWidget*>(watched);
            // Runs inside Save's own turns of the message loop, once the
            // window is on the screen.
            QMetaObject::invokeMethod(
                this,
                [this, saving] {
                    wasActive = QTest::qWaitFor(
                        [saving] { return saving && QApplication::activeWindow() == saving; }, kWaitMs);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

class WindowManagerTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        XSession& x = XSession::current();
        if (!x.running())
            GTEST_SKIP() << "no X display with a window manager could be started: " << x.whyNot();
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (m_xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed (scripts/deps.sh installs it)";

        // A catalogue of two fields, Name (10, key) and Note (20), and no
        // entries yet.
        books = std::make_unique<CatalogFixture>(dir.path(), "BOOKS", std::initializer_list<int> {});
        books->setField(0, "Name", 10, AttrKey);
        books->setField(1, "Note", 20, AttrPlain);
        installBooks({});
        ASSERT_TRUE(load());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kWaitMs))
            << "the window manager never activated the window";
    }

    // Runs xdotool and lets the window take what it sends.
    void xdotool(const QStringList& args)
    {
        QProcess p;
        p.start(m_xdotool, args);
        ASSERT_TRUE(p.waitForStarted(kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, kWaitMs))
            << "xdotool " << args.join(' ').toStdString();
        ASSERT_EQ(0, p.exitCode()) << p.readAllStandardError().toStdString();
    }
    void typeText(const QString& text) { xdotool({"type", "--delay", "20", text}); }
    void key(const QString& name) { xdotool({"key", name}); }

    FieldBox* box(int i) const { return window->fieldScreen()->box(i); }
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }
    // The main window is the active one again and a box has the caret.
    bool backInTheWindow()
    {
        return waitFor([this] {
            auto* focused = qobject_cast<FieldBox*>(QApplication::focusWidget());
            return QApplication::activeWindow() == window.get() && focused && focused->window() == window.get();
        });
    }

    QString m_xdotool;
};

TEST_F(WindowManagerTest, AfterF5TheNextEntryIsTypedIntoTheFirstBox)
{
    const QPoint name = box(0)->mapToGlobal(box(0)->rect().center());
    xdotool({"mousemove", "--sync", QString::number(name.x()), QString::number(name.y()), "click", "1"});
    ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() == box(0); }));
    typeText(QStringLiteral("FOC1"));
    key(QStringLiteral("Return"));
    typeText(QStringLiteral("n1"));
    ASSERT_TRUE(waitFor([this] { return box(1)->text() == QLatin1String("n1"); }));

    {
        HoldSavingWindow hold;
        key(QStringLiteral("F5"));
        ASSERT_TRUE(waitFor([this] { return st.catalog.CatHeader.EntryCount == 1; })) << "F5 saved nothing";
        ASSERT_TRUE(backInTheWindow());
        ASSERT_TRUE(hold.shown);
        ASSERT_TRUE(hold.wasActive) << "the window manager never activated the \"Saving...\" window";
    }
    EXPECT_EQ(box(0), QApplication::focusWidget())
        << "the caret is in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no box");

    typeText(QStringLiteral("Z"));
    ASSERT_TRUE(waitFor([this] { return !box(0)->text().isEmpty() || !box(1)->text().isEmpty(); }));
    EXPECT_EQ("Z", box(0)->text().toStdString());
    EXPECT_EQ("", box(1)->text().toStdString());
    {
        HoldSavingWindow hold;
        key(QStringLiteral("F5"));
        ASSERT_TRUE(waitFor([this] { return st.catalog.CatHeader.EntryCount == 2; }));
        ASSERT_TRUE(backInTheWindow());
    }
    EXPECT_EQ("FOC1      ", readBack(1).Text[0]);
    EXPECT_EQ("n1" + std::string(18, ' '), readBack(1).Text[1]);
    EXPECT_EQ("Z         ", readBack(2).Text[0]);
    EXPECT_EQ(std::string(20, ' '), readBack(2).Text[1]);
}

TEST_F(WindowManagerTest, AfterEraseScreenTheCaretIsInTheFirstBox)
{
    const QPoint note = box(1)->mapToGlobal(box(1)->rect().center());
    xdotool({"mousemove", "--sync", QString::number(note.x()), QString::number(note.y()), "click", "1"});
    ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() == box(1); }));
    typeText(QStringLiteral("draft"));
    key(QStringLiteral("F7"));
    ASSERT_TRUE(waitFor([this] { return box(1)->text().isEmpty(); }));
    typeText(QStringLiteral("Q"));
    ASSERT_TRUE(waitFor([this] { return !box(0)->text().isEmpty() || !box(1)->text().isEmpty(); }));
    EXPECT_EQ("Q", box(0)->text().toStdString());
    EXPECT_EQ("", box(1)->text().toStdString());
}

TEST_F(WindowManagerTest, TheMaintenanceWindowStartsOnItsListAndReturnOpensAFolderWithoutClosing)
{
    const std::string sub = dir.file("sub");
    ASSERT_EQ(0, ::mkdir(sub.c_str(), 0755));
    bool ran = false;
    // The window is modal: what is done in it runs from a timer inside its
    // own message loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* maint = qobject_cast<frmCatMaint*>(QApplication::activeModalWidget());
        if (!maint || !maint->isVisible())
            return;
        poll.stop();
        ran = true;
        EXPECT_TRUE(waitFor([maint] { return QApplication::activeWindow() == maint; }));
        EXPECT_TRUE(waitFor([maint] { return QApplication::focusWidget() == maint->lstDB; }))
            << "the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        key(QStringLiteral("shift+Tab"));
        EXPECT_TRUE(waitFor([maint] { return QApplication::focusWidget() == maint->dirList; }));
        key(QStringLiteral("Down"));
        EXPECT_TRUE(waitFor([maint] {
            return maint->dirList->currentItem()
                && maint->dirList->currentItem()->text().endsWith(QLatin1String("sub"));
        }));
        EXPECT_EQ(dir.path(), maint->DialogDir) << "an arrow opened the folder";
        key(QStringLiteral("Return"));
        EXPECT_TRUE(waitFor([&] { return maint->DialogDir == sub; })) << "Return did not open the folder";
        // A Return that reached the default button would have closed the
        // window while the folder opened.
        EXPECT_TRUE(maint->isVisible()) << "Return in the folder list closed the window";
        key(QStringLiteral("Escape"));
        if (!waitFor([maint] { return !maint->isVisible(); }))
            maint->done(QDialog::Accepted);
    });
    poll.start();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->done(QDialog::Rejected);
    });
    watchdog.start(60000);
    window->trigger(Command::FCatalogMaintenance);
    EXPECT_TRUE(ran) << "the maintenance window never came up";
}

} // namespace
} // namespace qiv::test
