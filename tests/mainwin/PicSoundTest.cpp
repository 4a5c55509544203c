// Pictures and sounds on the main window: the Picture/Sound dialog and what
// Save makes of it, the picture viewer, the thumbnail switch and the sound
// commands with a stand-in player (no audio device is touched).

#include "MainWindowFixture.h"
#include "support/DialogDriver.h"
#include "support/ParamNames.h"

#include "dialogs/FilteredLineEdit.h"
#include "mainwin/PicSoundCommands.h"
#include "media/frmPicSound.h"
#include "media/frmPicture.h"
#include "platform/Profile.h"
#include "store/BrowseCursor.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"

#include <QAction>
#include <QImage>
#include <QMouseEvent>

namespace qiv::test {
namespace {

// Records every call in order in calls, so tests compare whole call sequences. open returns
// openSucceeds, which lets a test take the open-failure path.
class FakePlayer : public SoundPlayer
{
public:
    bool open(const std::string& path) override
    {
        calls.push_back("Open " + path);
        return openSucceeds;
    }
    void play() override { calls.push_back("Play"); }
    void stop() override
    {
        calls.push_back("Stop");
        // The base class's done callback is invoked when one is set. The tests show that this
        // completion is what produces the Close after Stop.
        if (done)
            done(); // the completion of a stopped play
    }
    void close() override { calls.push_back("Close"); }

    std::vector<std::string> calls;
    bool openSucceeds = true;
};

// Closes a dialog that should never have been shown, so that the test
// fails instead of hanging in its modal loop.
class NoWindow
{
public:
    // Every 5 ms, looks for a visible top-level window with that object name. If it finds one, it
    // records a failure and rejects the dialog, which ends its modal loop. Polling lasts only as
    // long as the guard object lives.
    explicit NoWindow(const QString& objectName)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [objectName] {
            if (QWidget* v = visibleTopLevel(objectName)) {
                ADD_FAILURE() << qPrintable(objectName) << " was shown";
                // The cast assumes the named window is a QDialog.
                static_cast<QDialog*>(v)->done(QDialog::Rejected);
            }
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
};

class NoViewer : public NoWindow
{
public:
    // Guards against the picture viewer, frmPicture, being shown.
    NoViewer()
        : NoWindow(QStringLiteral("frmPicture"))
    {
    }
};

// Fills the image with one colour plus a blue diagonal that wraps at the height. For example, at
// 12x6 the pixel (7,1) is blue. This way a wrong or resized picture fails the pixel comparison.
QImage testPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 60));
    for (int x = 0; x < w; ++x)
        img.setPixelColor(x, x % h, Qt::blue);
    return img;
}

bool sameImage(const QPixmap& a, const QImage& b)
{
    // Both sides are converted to RGB32 first, so only the size and the pixels decide the result.
    return a.toImage().convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class PicSoundTest : public MainWindowTest
{
protected:
    // Installs the fake player and keeps the one it replaces.
    PicSoundTest() { previous = setSoundPlayer(&player); }
    ~PicSoundTest() override
    {
        // Closes any sound still open before the previous player is restored, so no test leaves
        // the fake installed.
        CloseSoundPlayer();
        setSoundPlayer(previous);
    }

    // BOOKS with field 20 of the given width; entries hold title and the
    // 21st field's text.
    void makeCatalog(const std::vector<std::pair<std::string, std::string>>& entries, int width20 = 30)
    {
        // Field 0 is a 10-wide key title and kPicSoundField holds the names. With width20 set to
        // 0, the catalogue has no room for the names (see
        // CatalogueWithoutTheFieldSaysItHasNoRoom). Fields left out of an entry are empty.
        books = std::make_unique<CatalogFixture>(dir.path(), "BOOKS", std::initializer_list<int> {});
        books->setField(0, "Title", 10, AttrKey);
        books->setField(kPicSoundField, "Names", width20, AttrPlain);
        std::vector<EntryRecord> records;
        for (const auto& [title, names] : entries) {
            std::vector<std::string> texts(kFieldCount);
            texts[0] = title;
            texts[kPicSoundField] = names;
            records.push_back(books->entry(texts));
        }
        installBooks(records);
        ASSERT_TRUE(load());
    }

    bool itemOn(Command item) { return window->commands().itemEnabled(item); }
    QString names() const { return boxText(kPicSoundField); }
    // image1 is the thumbnail and image2 is the sound icon.
    QLabel* thumb() const { return window->fieldScreen()->image1(); }
    void savePicture(const std::string& file, const QImage& img)
    {
        // The name may carry a "../" prefix to place the picture outside the catalogue directory.
        ASSERT_TRUE(img.save(QString::fromStdString(dir.file(file)), "BMP"));
    }

    FakePlayer player;
    SoundPlayer* previous = nullptr;
};

// --- the dialog --------------------------------------------------------

TEST_F(PicSoundTest, DialogShowsBothNamesAndSaveStoresTheEditedOnes)
{
    // The field holds the sound name, one blank, then the picture name.
    makeCatalog({{"ROSE", "BIRD.WAV ROSE.BMP"}, {"TULIP", ""}});
    savePicture("ROSE.BMP", testPicture(8, 8));
    const QImage tulip = testPicture(12, 6);
    savePicture("TULIP.BMP", tulip);
    showEntry(1);
    EXPECT_TRUE(itemOn(Command::VShowBMP));
    EXPECT_TRUE(itemOn(Command::VPlayWav));

    ModalScript script("frmPicSound", [](QWidget* w) {
        EXPECT_EQ(QStringLiteral("Edit Picture/Sound"), w->windowTitle());
        auto* wav = w->findChild<FilteredLineEdit*>("txtWavFile");
        auto* bmp = w->findChild<FilteredLineEdit*>("txtBmpFile");
        ASSERT_TRUE(wav && bmp);
        EXPECT_EQ(QStringLiteral("BIRD.WAV"), wav->text());
        EXPECT_EQ(QStringLiteral("ROSE.BMP"), bmp->text());
        // Each box takes at most 12 characters.
        EXPECT_EQ(12, wav->maxLength());
        EXPECT_EQ(12, bmp->maxLength());
        EXPECT_EQ(QStringLiteral("&Save"), w->findChild<QPushButton*>("btnOK")->text());
        // Cancel comes first in the tab order, then Save and the two boxes.
        auto* cancel = w->findChild<QPushButton*>("btnCancel");
        EXPECT_EQ(w->findChild<QPushButton*>("btnOK"), cancel->nextInFocusChain());
        bmp->clear();
        typeText(bmp, "a longer name than fits");
        // Typed text past 12 characters is dropped, not rejected.
        EXPECT_EQ(QStringLiteral("a longer nam"), bmp->text());
        bmp->setText(QStringLiteral("TULIP.BMP"));
        click(w, "btnOK");
    });
    EXPECT_TRUE(mnuEPicSound_Click(*window, st.catalog, st.program, st.cursor));
    // "BIRD.WAV TULIP.BMP" takes 18 characters and is padded with 12 blanks to the 30-wide field.
    EXPECT_EQ(std::string("BIRD.WAV TULIP.BMP") + std::string(12, ' '), readBack(1).Text[kPicSoundField]);
    EXPECT_EQ(QStringLiteral("BIRD.WAV TULIP.BMP"), names());
    EXPECT_EQ(1, st.cursor.CurEntryNo);
    EXPECT_TRUE(itemOn(Command::VShowBMP));
    EXPECT_TRUE(itemOn(Command::VPlayWav));
    // The entry was shown again: the thumbnail follows the new name.
    EXPECT_TRUE(sameImage(thumb()->pixmap(), tulip));
}

TEST_F(PicSoundTest, ClearingBothNamesStoresOneBlankAndDisablesBothItems)
{
    makeCatalog({{"ROSE", "BIRD.WAV ROSE.BMP"}});
    savePicture("ROSE.BMP", testPicture(8, 8));
    showEntry(1);
    ModalScript script("frmPicSound", [](QWidget* w) {
        w->findChild<FilteredLineEdit*>("txtWavFile")->clear();
        w->findChild<FilteredLineEdit*>("txtBmpFile")->clear();
        click(w, "btnOK");
    });
    mnuEPicSound_Click(*window, st.catalog, st.program, st.cursor);
    // With both names empty, the whole 30-wide field is stored as blanks.
    EXPECT_EQ(std::string(30, ' '), readBack(1).Text[kPicSoundField]);
    EXPECT_EQ(QString(), names());
    EXPECT_FALSE(itemOn(Command::VShowBMP));
    EXPECT_FALSE(itemOn(Command::VPlayWav));
    // The thumbnail falls back to the default picture.
    EXPECT_TRUE(sameImage(thumb()->pixmap(), FieldScreen::defaultPicture().toImage()));
}

TEST_F(PicSoundTest, CancelAndEscapeLeaveTheBoxAndTheFileAlone)
{
    makeCatalog({{"ROSE", "BIRD.WAV ROSE.BMP"}});
    savePicture("ROSE.BMP", testPicture(8, 8));
    showEntry(1);
    const std::string before = TempProgramDir::readFile(books->datPath());
    // Both ways of dismissing run against the same entry. The data file is compared once, after
    // both rounds.
    for (bool escape : {false, true}) {
        ModalScript script("frmPicSound", [escape](QWidget* w) {
            w->findChild<FilteredLineEdit*>("txtWavFile")->setText(QStringLiteral("OTHER.WAV"));
            if (escape)
                sendKey(w, Qt::Key_Escape);
            else
                click(w, "btnCancel");
        });
        // Dismissing returns false and the screen keeps the old names.
        EXPECT_FALSE(mnuEPicSound_Click(*window, st.catalog, st.program, st.cursor));
        EXPECT_EQ(QStringLiteral("BIRD.WAV ROSE.BMP"), names());
    }
    EXPECT_EQ(before, TempProgramDir::readFile(books->datPath()));
}

TEST_F(PicSoundTest, CatalogueWithoutTheFieldSaysItHasNoRoom)
{
    // A field width of 0 means the catalogue has no room for the names.
    makeCatalog({{"ROSE", ""}}, 0);
    showEntry(1);
    const std::string before = TempProgramDir::readFile(books->datPath());
    ui.expectBox("This catalogue has no room for picture and sound names.", AnsOK);
    {
        // The guard is scoped so its polling ends before the checks below.
        NoWindow guard("frmPicSound");
        mnuEPicSound_Click(*window, st.catalog, st.program, st.cursor);
    }
    EXPECT_EQ(QString(), names());
    EXPECT_EQ(before, TempProgramDir::readFile(books->datPath()));
}

TEST_F(PicSoundTest, NamesLongerThanTheFieldAreRefusedNotCut)
{
    makeCatalog({{"ROSE", "BIRD.WAV"}}, 12);
    showEntry(1);
    const std::string before = TempProgramDir::readFile(books->datPath());
    ModalScript script("frmPicSound", [](QWidget* w) {
        w->findChild<FilteredLineEdit*>("txtBmpFile")->setText(QStringLiteral("ROSE.BMP"));
        click(w, "btnOK");
    });
    // "BIRD.WAV ROSE.BMP" is 8+1+8 = 17 characters, more than the 12-wide field. Nothing is
    // stored, and the names are not cut to fit.
    ui.expectBox("The picture and sound names take 17 characters; this catalogue has room for 12.", AnsOK);
    mnuEPicSound_Click(*window, st.catalog, st.program, st.cursor);
    EXPECT_EQ(QStringLiteral("BIRD.WAV"), names());
    EXPECT_EQ(before, TempProgramDir::readFile(books->datPath()));
}

TEST_F(PicSoundTest, NamesForANewEntrySaveItAndLeaveTheEmptyScreen)
{
    makeCatalog({{"ROSE", ""}});
    // Starts a new, unsaved entry titled FERN.
    window->mnuEEraseScreen_Click();
    type(0, QStringLiteral("FERN"));
    ModalScript script("frmPicSound", [](QWidget* w) {
        w->findChild<FilteredLineEdit*>("txtBmpFile")->setText(QStringLiteral("FERN.BMP"));
        click(w, "btnOK");
    });
    mnuEPicSound_Click(*window, st.catalog, st.program, st.cursor);
    ASSERT_EQ(2, countOnDisk());
    // With no sound name, the picture name follows the separating blank: " FERN.BMP" is 9
    // characters plus 21 blanks, making 30.
    EXPECT_EQ(std::string(" FERN.BMP") + std::string(21, ' '), readBack(2).Text[kPicSoundField]);
    // The new entry is saved as entry 2. The cursor moves to the next empty entry 3, and the
    // screen is blank.
    EXPECT_EQ(3, st.cursor.CurEntryNo);
    EXPECT_EQ(QString(), boxText(0));
    EXPECT_EQ(QString(), names());
    EXPECT_FALSE(itemOn(Command::VShowBMP));
}

// --- the viewer --------------------------------------------------------

TEST_F(PicSoundTest, ViewerTakesThePicturesSizeAndAClickClosesIt)
{
    makeCatalog({{"ROSE", "BIRD.WAV rose.bmp"}});
    const QImage img = testPicture(40, 30);
    // The field names the picture "rose.bmp" while the file on disk is ROSE.BMP.
    savePicture("ROSE.BMP", img); // found whatever the case of the name
    showEntry(1);
    {
        ModalScript script("frmPicture", [&img](QWidget* w) {
            auto* viewer = static_cast<frmPicture*>(w);
            EXPECT_TRUE(viewer->windowTitle().isEmpty());
            // The viewer has no title and is sized exactly to the picture.
            EXPECT_EQ(QSize(40, 30), viewer->size());
            EXPECT_TRUE(sameImage(viewer->Image1->pixmap(), img));
            // A left press and release on the image closes the viewer. Otherwise its modal loop
            // would not return.
            QMouseEvent press(
                QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewer->Image1, &press);
            QMouseEvent release(
                QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewer->Image1, &release);
        });
        mnuVShowBMP_Click(*window, st.catalog);
    }
    {
        // The key q also closes the viewer.
        ModalScript script("frmPicture", [](QWidget* w) { sendKey(w, Qt::Key_Q, Qt::NoModifier, "q"); });
        mnuVShowBMP_Click(*window, st.catalog);
        EXPECT_EQ(nullptr, visibleTopLevel("frmPicture"));
    }
}

// One row gives the names text put on the screen and the message expected for it.
struct ViewerRefusal
{
    const char* field;
    const char* message;
};

class ViewerRefusalTest : public PicSoundTest, public ::testing::WithParamInterface<ViewerRefusal>
{
};

TEST_P(ViewerRefusalTest, SaysWhyAndIsNeverShown)
{
    makeCatalog({{"ROSE", GetParam().field}});
    // A picture outside the catalogue directory that a path could reach.
    savePicture("../OUT.BMP", testPicture(4, 4));
    // Both pictures exist, so the refusals for the path names below do not come from a missing
    // file.
    savePicture("SUB.BMP", testPicture(4, 4));
    // Picture names are looked up in the catalogue directory.
    st.catalog.DataDir = dir.path();
    window->setBoxText(kPicSoundField, GetParam().field);
    ui.expectBox(GetParam().message, AnsOK);
    NoViewer guard;
    mnuVShowBMP_Click(*window, st.catalog);
    // The refusal is the only box shown, and it has an empty title.
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ("", ui.shown[0].title);
}

// Rows with no picture name give "Invalid Picture". Rows with a missing file or a name containing
// a path give "Error Loading Picture:" followed by the name as written.
INSTANTIATE_TEST_SUITE_P(Cases, ViewerRefusalTest,
    ::testing::Values(ViewerRefusal {"BIRD.WAV", "Invalid Picture"}, ViewerRefusal {"", "Invalid Picture"},
        ViewerRefusal {"A.WAV GONE.BMP", "Error Loading Picture: GONE.BMP"},
        ViewerRefusal {"A.WAV ../OUT.BMP", "Error Loading Picture: ../OUT.BMP"},
        ViewerRefusal {"A.WAV ./SUB.BMP", "Error Loading Picture: ./SUB.BMP"}),
    [](const auto& row) { return rowName(row.index, {row.param.field}); });

// --- the thumbnail -----------------------------------------------------

TEST_F(PicSoundTest, ThumbnailOffAndOnLoadsThePictureAgain)
{
    makeCatalog({{"ROSE", "BIRD.WAV ROSE.BMP"}});
    const QImage img = testPicture(20, 10);
    savePicture("ROSE.BMP", img);
    showEntry(1);
    QAction* item = window->action(Command::VThumbnail);
    ASSERT_TRUE(item->isChecked());
    ASSERT_TRUE(sameImage(thumb()->pixmap(), img));

    // Turning the thumbnail off unchecks the item, hides the thumbnail and resets it to the
    // default picture. The viewer item stays enabled.
    mnuVThumbnail_Click(*window, st.catalog);
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(thumb()->isVisibleTo(window->fieldScreen()));
    EXPECT_TRUE(sameImage(thumb()->pixmap(), FieldScreen::defaultPicture().toImage()));
    EXPECT_TRUE(itemOn(Command::VShowBMP));

    // A menu choice toggles the check mark before the handler runs: the
    // thumbnail's state still decides.
    item->setChecked(true);
    mnuVThumbnail_Click(*window, st.catalog);
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(thumb()->isVisibleTo(window->fieldScreen()));
    // Turning it on reads the file again.
    EXPECT_TRUE(sameImage(thumb()->pixmap(), img));
}

TEST_F(PicSoundTest, ThumbnailOnWithAMissingPictureShowsTheDefault)
{
    makeCatalog({{"ROSE", "BIRD.WAV ROSE.BMP"}});
    // Showing the entry tries the missing picture once.
    ui.expectBox("Error Loading Picture: ROSE.BMP", AnsOK);
    showEntry(1);
    // Turning the thumbnail off reads no file, so no box is shown here.
    mnuVThumbnail_Click(*window, st.catalog); // off: no file is read
    ui.expectBox("Error Loading Picture: ROSE.BMP", AnsOK);
    // Turning it on reads again. That gives the second expected box, and the default picture is
    // shown.
    mnuVThumbnail_Click(*window, st.catalog);
    EXPECT_TRUE(thumb()->isVisibleTo(window->fieldScreen()));
    EXPECT_TRUE(sameImage(thumb()->pixmap(), FieldScreen::defaultPicture().toImage()));
    EXPECT_TRUE(itemOn(Command::VShowBMP));
}

// --- the sound ---------------------------------------------------------

TEST_F(PicSoundTest, SoundPlaysThenASecondChoiceStopsAndAThirdPlaysAgain)
{
    // The field says "Bird.wav" while the file is BIRD.WAV.
    makeCatalog({{"ROSE", "Bird.wav"}});
    TempProgramDir::writeFile(dir.file("BIRD.WAV"), "RIFF");
    showEntry(1);
    const std::string path = dir.path() + "/BIRD.WAV";

    mnuVPlayWav_Click(*window, st.catalog, st.program);
    // The player opens the file's full path, and SoundPlaying reports the name as the field writes
    // it.
    EXPECT_EQ((std::vector<std::string> {"Open " + path, "Play"}), player.calls);
    EXPECT_EQ("Bird.wav", SoundPlaying());

    // A choice while a sound plays stops it, and then the device closes.
    mnuVPlayWav_Click(*window, st.catalog, st.program);
    EXPECT_EQ((std::vector<std::string> {"Open " + path, "Play", "Stop", "Close"}), player.calls);
    EXPECT_EQ("", SoundPlaying());

    player.calls.clear();
    mnuVPlayWav_Click(*window, st.catalog, st.program);
    EXPECT_EQ((std::vector<std::string> {"Open " + path, "Play"}), player.calls);
    // The end of the sound closes the device.
    player.done();
    EXPECT_EQ("", SoundPlaying());
    EXPECT_EQ("Close", player.calls.back());
}

TEST_F(PicSoundTest, SoundThatCannotBeOpenedSaysSoOnceAndCanBeTriedAgain)
{
    makeCatalog({{"ROSE", "BIRD.WAV"}});
    showEntry(1);
    player.openSucceeds = false;
    ui.expectBox("The sound BIRD.WAV cannot be played: the file is missing or cannot be read.", AnsOK);
    mnuVPlayWav_Click(*window, st.catalog, st.program);
    EXPECT_EQ("", SoundPlaying());
    // A failed open never reaches Play.
    EXPECT_EQ(std::find(player.calls.begin(), player.calls.end(), "Play"), player.calls.end());
    player.openSucceeds = true;
    player.calls.clear();
    mnuVPlayWav_Click(*window, st.catalog, st.program);
    ASSERT_FALSE(player.calls.empty());
    EXPECT_EQ("Open " + dir.path() + "/BIRD.WAV", player.calls[0]);
    // The one box came from the failed attempt. The retry opens the file and shows no box.
    EXPECT_EQ(1u, ui.shown.size());
}

TEST_F(PicSoundTest, SoundThePlayerCannotPlaySaysWhyAndClosesTheDevice)
{
    makeCatalog({{"ROSE", "BIRD.WAV"}});
    showEntry(1);
    mnuVPlayWav_Click(*window, st.catalog, st.program);
    ASSERT_EQ("BIRD.WAV", SoundPlaying());
    ui.expectBox("The sound BIRD.WAV cannot be played: No decoder available for type 'audio/x-wav'.", AnsOK);
    // The code under test installs the failure callback when it plays.
    ASSERT_TRUE(player.failed);
    // The player's reason is appended to the message. The device closes and nothing is left
    // playing.
    player.failed("No decoder available for type 'audio/x-wav'.");
    EXPECT_EQ("", SoundPlaying());
    EXPECT_EQ("Close", player.calls.back());
    // The next choice plays again rather than stopping a sound that is over.
    player.calls.clear();
    mnuVPlayWav_Click(*window, st.catalog, st.program);
    EXPECT_EQ((std::vector<std::string> {"Open " + dir.path() + "/BIRD.WAV", "Play"}), player.calls);
}

TEST_F(PicSoundTest, NoSoundNameSaysSoAndAPathNameIsNeverOpened)
{
    makeCatalog({{"ROSE", ""}, {"FERN", "../X.WAV"}});
    showEntry(1);
    ui.expectBox("No Sound File", AnsOK);
    mnuVPlayWav_Click(*window, st.catalog, st.program);
    showEntry(2);
    ui.expectBox("The sound ../X.WAV cannot be played: it names no file of the catalogue directory.", AnsOK);
    mnuVPlayWav_Click(*window, st.catalog, st.program);
    // The empty name and the "../" name are both refused before the player is called at all.
    EXPECT_TRUE(player.calls.empty());
    EXPECT_EQ("", SoundPlaying());
}

TEST_F(PicSoundTest, ClicksOnThumbnailAndSoundIconFollowTheirItems)
{
    makeCatalog({{"ROSE", ""}, {"FERN", "BIRD.WAV"}}); // start-up connects the clicks
    // A release event alone counts as a click here.
    auto clickOn = [](QWidget* w) {
        QMouseEvent release(
            QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    // Entry 1 has no names, so clicking the thumbnail opens no viewer and clicking the sound icon
    // plays nothing.
    showEntry(1);
    {
        NoViewer guard;
        clickOn(window->fieldScreen()->image1());
        clickOn(window->fieldScreen()->image2());
    }
    EXPECT_TRUE(player.calls.empty());
    showEntry(2);
    // Entry 2 has a sound name, so clicking the sound icon plays it.
    clickOn(window->fieldScreen()->image2());
    EXPECT_EQ("BIRD.WAV", SoundPlaying());
}

} // namespace
} // namespace qiv::test

namespace qiv::test {
namespace {

TEST_F(PicSoundTest, MenuItemsAreWiredAndFollowTheEntry)
{
    makeCatalog({{"ROSE", ""}, {"FERN", "BIRD.WAV"}});
    showEntry(1);
    // The sound item is enabled only when the shown entry has a sound name. The Picture/Sound item
    // stays enabled either way.
    EXPECT_FALSE(window->action(Command::VPlayWav)->isEnabled());
    EXPECT_TRUE(window->action(Command::EPicSound)->isEnabled());
    showEntry(2);
    ASSERT_TRUE(window->action(Command::VPlayWav)->isEnabled());
    // Triggering the menu action runs the same play command as the direct call.
    EXPECT_TRUE(window->trigger(Command::VPlayWav));
    EXPECT_EQ("BIRD.WAV", SoundPlaying());
    // Thumbnail off and on again from the menu.
    ASSERT_TRUE(window->action(Command::VThumbnail)->isChecked());
    // Each trigger flips the check mark and the thumbnail together.
    EXPECT_TRUE(window->trigger(Command::VThumbnail));
    EXPECT_FALSE(window->action(Command::VThumbnail)->isChecked());
    EXPECT_FALSE(window->fieldScreen()->image1()->isVisible());
    EXPECT_TRUE(window->trigger(Command::VThumbnail));
    EXPECT_TRUE(window->action(Command::VThumbnail)->isChecked());
}

} // namespace
} // namespace qiv::test
