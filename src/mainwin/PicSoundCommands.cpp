#include "PicSoundCommands.h"

#include "FieldScreen.h"
#include "frmPicSound.h"
#include "frmPicture.h"
#include "frmQIVMain.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/State.h"

#include <QAudioOutput>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>

#include <memory>

namespace qiv {

namespace {

// Qt Multimedia behind the SoundPlayer interface. The completion is
// delivered through the message loop, and only for the play that is still
// open: a late report of an earlier play must not end a newer one.
class QtSoundPlayer : public SoundPlayer
{
public:
    QtSoundPlayer()
    {
        m_player.setAudioOutput(&m_output);
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player,
                         [this](QMediaPlayer::PlaybackState st) {
                             if (st == QMediaPlayer::StoppedState && m_playing)
                                 finish();
                         });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player, [this] {
            if (m_open)
                finish();
        });
    }

    bool open(const std::string& path) override
    {
        close();
        const QString file = QFile::decodeName(QByteArray::fromStdString(path));
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            return false;
        m_player.setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
        m_open = true;
        return true;
    }

    void play() override
    {
        if (!m_open)
            return;
        m_playing = true;
        m_player.play();
    }

    void stop() override
    {
        if (m_player.playbackState() == QMediaPlayer::StoppedState) {
            // Nothing is running that would report the stop.
            if (m_open)
                finish();
            return;
        }
        m_player.stop();
    }

    void close() override
    {
        ++m_generation;
        m_playing = false;
        m_open = false;
        m_player.stop();
        m_player.setSource(QUrl());
    }

private:
    void finish()
    {
        m_playing = false;
        const unsigned generation = m_generation;
        QMetaObject::invokeMethod(
            &m_player,
            [this, generation] {
                if (generation == m_generation && done)
                    done();
            },
            Qt::QueuedConnection);
    }

    QMediaPlayer m_player;
    QAudioOutput m_output;
    bool m_open = false;
    bool m_playing = false;
    unsigned m_generation = 0;
};

SoundPlayer* g_installed = nullptr;
std::unique_ptr<QtSoundPlayer> g_qtPlayer;
std::string g_soundPlaying;

std::string boxNames(frmQIVMain& w)
{
    return toAnsi(w.fieldScreen()->box(kPicSoundField)->text());
}

// Loads a picture named in the 21st field; false when it cannot be loaded
// or the name is refused.
bool loadPicture(const std::string& name, QPixmap& picture)
{
    const QString path = CatalogFileQPath(name);
    return !path.isEmpty() && picture.load(path);
}

class ClickFilter : public QObject
{
public:
    ClickFilter(frmQIVMain& w, QObject* parent) : QObject(parent), m_w(w) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (watched == m_w.fieldScreen()->image1())
                Image1_Click(m_w);
            else if (watched == m_w.fieldScreen()->image2())
                Image2_Click(m_w);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmQIVMain& m_w;
};

} // namespace

SoundPlayer& soundPlayer()
{
    SoundPlayer* p = g_installed;
    if (!p) {
        if (!g_qtPlayer)
            g_qtPlayer = std::make_unique<QtSoundPlayer>();
        p = g_qtPlayer.get();
    }
    p->done = [] { MMControl1_Done(); };
    return *p;
}

SoundPlayer* setSoundPlayer(SoundPlayer* player)
{
    SoundPlayer* previous = g_installed;
    g_installed = player;
    g_soundPlaying.clear();
    return previous;
}

void CloseSoundPlayer()
{
    if (g_installed)
        g_installed->close();
    if (g_qtPlayer) {
        g_qtPlayer->close();
        g_qtPlayer.reset();
    }
    g_soundPlaying.clear();
}

const std::string& SoundPlaying()
{
    return g_soundPlaying;
}

std::optional<std::string> CatalogFilePath(const std::string& name)
{
    // A name in the field is a file of the catalogue directory, never a path.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos
        || name.find('\0') != std::string::npos)
        return std::nullopt;
    const std::string path = state().DataDir + "/" + QFile::encodeName(fromAnsi(name)).toStdString();
    return files::resolveCase(path);
}

QString CatalogFileQPath(const std::string& name)
{
    const std::optional<std::string> path = CatalogFilePath(name);
    return path ? QFile::decodeName(QByteArray::fromStdString(*path)) : QString();
}

std::string WavNameOf(const std::string& field21)
{
    std::string buffer(kNameBufferLen, ' ');
    return GetWAVName(field21, buffer) == 0 ? std::string(rtrim(buffer)) : std::string();
}

std::string BmpNameOf(const std::string& field21)
{
    std::string buffer(kNameBufferLen, ' ');
    return GetBMPName(field21, buffer) == 0 ? std::string(rtrim(buffer)) : std::string();
}

void EnablePicture(frmQIVMain& w)
{
    w.commands().setItemEnabled("mnuVShowBMP", true);
    w.applyCommandState();
}

void DisablePicture(frmQIVMain& w)
{
    w.commands().setItemEnabled("mnuVShowBMP", false);
    w.applyCommandState();
}

void EnableSound(frmQIVMain& w)
{
    w.commands().setItemEnabled("mnuVPlayWav", true);
    w.applyCommandState();
}

void DisableSound(frmQIVMain& w)
{
    w.commands().setItemEnabled("mnuVPlayWav", false);
    w.applyCommandState();
}

void PlaySoundFile(const std::string& path)
{
    if (!state().SoundEnabled)
        return;
    SoundPlayer& player = soundPlayer();
    if (player.open(path)) {
        player.play();
        return;
    }
    // The failed open counts as a finished play, so that the next View >
    // Sound plays again instead of stopping a sound that never started.
    g_soundPlaying.clear();
    player.close();
}

void MMControl1_Done()
{
    g_soundPlaying.clear();
    soundPlayer().close();
}

void mnuEPicSound_Click(frmQIVMain& w)
{
    ProgramState& s = state();
    s.DlgCancelled = -1;
    if (isReadOnlyRun() || s.CatName.empty())
        return;
    {
        frmPicSound dialog(w);
        dialog.exec();
        if (dialog.DlgCancelled != 0)
            return;
    }
    w.mnuESaveEntry_Click();
    // Show the entry as stored, so that thumbnail, sound icon and menus
    // follow the new names. After a new entry was saved the number stands
    // for the next new entry, which is not on file: the empty screen that
    // Save left stays.
    EntryRecord stored;
    if (s.CurEntryNo >= 1 && s.CurEntryNo <= s.CatHeader.EntryCount
        && ReadEntry(stored, s.CatHeader, s.CurEntryNo, s.DatFile)) {
        s.CurEntry = stored;
        w.DisplayEntry(s.CurEntry);
    }
}

void mnuVShowBMP_Click(frmQIVMain& w)
{
    {
        frmPicture viewer(boxNames(w), &w);
        if (viewer.loaded())
            viewer.exec();
    }
    w.fieldScreen()->image2()->update();
}

void mnuVPlayWav_Click(frmQIVMain& w)
{
    if (!g_soundPlaying.empty()) {
        // The player's completion then clears the name and closes the device.
        soundPlayer().stop();
        return;
    }
    const std::string name = WavNameOf(boxNames(w));
    if (name.empty()) {
        MsgBox("No Sound File");
        return;
    }
    if (!state().SoundEnabled)
        return; // nothing would ever end the play
    g_soundPlaying = name;
    const std::optional<std::string> path = CatalogFilePath(name);
    if (!path) {
        g_soundPlaying.clear(); // a name that leaves the directory: as a failed open
        return;
    }
    PlaySoundFile(*path);
}

void mnuVThumbnail_Click(frmQIVMain& w)
{
    QLabel* thumb = w.fieldScreen()->image1();
    QAction* item = w.action(QStringLiteral("mnuVThumbnail"));
    // The thumbnail's own state decides: a checkable item has already
    // changed its mark by the time its handler runs.
    if (thumb->isVisibleTo(w.fieldScreen())) {
        if (item)
            item->setChecked(false);
        thumb->hide();
        thumb->setPixmap(FieldScreen::defaultPicture());
        return;
    }
    if (item)
        item->setChecked(true);
    thumb->show();
    const std::string name = BmpNameOf(boxNames(w));
    if (name.empty())
        return; // the thumbnail keeps the picture it has
    SetBusyPointer();
    QPixmap picture;
    const bool loaded = loadPicture(name, picture);
    ClearBusyPointer();
    if (loaded) {
        thumb->setPixmap(picture);
    } else {
        MsgBox("Error Loading Picture: " + name);
        thumb->setPixmap(FieldScreen::defaultPicture());
    }
}

void Image1_Click(frmQIVMain& w)
{
    if (w.commands().isEnabled("mnuVShowBMP"))
        mnuVShowBMP_Click(w);
}

void Image2_Click(frmQIVMain& w)
{
    if (w.commands().isEnabled("mnuVPlayWav"))
        mnuVPlayWav_Click(w);
}

void ConnectPicSoundClicks(frmQIVMain& w)
{
    auto* filter = new ClickFilter(w, &w);
    w.fieldScreen()->image1()->installEventFilter(filter);
    w.fieldScreen()->image2()->installEventFilter(filter);
}

} // namespace qiv
