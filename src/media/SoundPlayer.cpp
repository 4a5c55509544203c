#include "SoundPlayer.h"

#include "core/PicSoundFiles.h"

#include "platform/CodePage.h"
#include "platform/UserInterface.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>
#include <optional>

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
        QObject::connect(
            &m_player, &QMediaPlayer::playbackStateChanged, &m_player, [this](QMediaPlayer::PlaybackState st) {
                if (st == QMediaPlayer::StoppedState && m_playing)
                    finish();
            });
        // The player may report one fault several times (a missing decoder
        // also ends the data stream): only the first counts.
        QObject::connect(
            &m_player, &QMediaPlayer::errorOccurred, &m_player, [this](QMediaPlayer::Error, const QString& text) {
                if (m_open && !m_failed)
                    fail(text);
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
        m_failed = false;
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
    void fail(const QString& text)
    {
        m_failed = true;
        m_playing = false;
        const unsigned generation = m_generation;
        const std::string reason = toAnsi(text);
        QMetaObject::invokeMethod(
            &m_player,
            [this, generation, reason] {
                if (generation == m_generation && failed)
                    failed(reason);
            },
            Qt::QueuedConnection);
    }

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
    bool m_failed = false;
    unsigned m_generation = 0;
};

SoundPlayer* g_installed = nullptr;
std::unique_ptr<QtSoundPlayer> g_qtPlayer;
std::string g_soundPlaying;
// The file of the play in progress, as the messages name it.
std::string g_soundFile;

void cannotPlay(const std::string& file, const std::string& reason)
{
    MsgBox("The sound " + file + " cannot be played: " + reason);
}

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
    p->failed = [](const std::string& reason) { SoundFailed(reason); };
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

void PlaySoundFile(const ProgramSettings& program, const std::string& path)
{
    if (!program.SoundEnabled)
        return;
    const size_t slash = path.find_last_of('/');
    g_soundFile = slash == std::string::npos ? path : path.substr(slash + 1);
    SoundPlayer& player = soundPlayer();
    if (player.open(path)) {
        player.play();
        return;
    }
    // The failed open counts as a finished play, so that the next View >
    // Sound plays again instead of stopping a sound that never started.
    g_soundPlaying.clear();
    player.close();
    cannotPlay(g_soundFile, "the file is missing or cannot be read.");
}

void MMControl1_Done()
{
    g_soundPlaying.clear();
    soundPlayer().close();
}

void SoundFailed(const std::string& reason)
{
    MMControl1_Done();
    cannotPlay(g_soundFile, reason.empty() ? std::string("the sound device refused it.") : reason);
}

void PlayOrStopSound(const ProgramSettings& program, const CatalogSession& cat, const std::string& field21)
{
    if (!g_soundPlaying.empty()) {
        // The player's completion then clears the name and closes the device.
        soundPlayer().stop();
        return;
    }
    const std::string name = WavNameOf(field21);
    if (name.empty()) {
        MsgBox("No Sound File");
        return;
    }
    if (!program.SoundEnabled)
        return; // nothing would ever end the play
    g_soundPlaying = name;
    const std::optional<std::string> path = CatalogFilePath(cat, name);
    if (!path) {
        g_soundPlaying.clear(); // a name that leaves the directory: as a failed open
        cannotPlay(name, "it names no file of the catalogue directory.");
        return;
    }
    PlaySoundFile(program, *path);
}

} // namespace qiv
