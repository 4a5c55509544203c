#pragma once
// The wave-sound player of View > Sound: one sound file at a time, played
// through Qt Multimedia unless a test installs a player of its own.

#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <functional>
#include <string>

namespace qiv {

// Plays one sound file at a time. The program opens the device for each
// play and closes it when the play is over; the player reports the end of
// a play, and a stopped play, through the done handler, which it may call
// from the message loop.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Opens the device on a file; false when the file cannot be opened.
    virtual bool open(const std::string& path) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void close() = 0;

    // Set by the program; the player calls it when a play has ended or was
    // stopped.
    std::function<void()> done;
    // Set by the program; the player calls it, instead of done and at most
    // once per open, when a play it started cannot go on (no decoder for the
    // file, no sound device), with its reason in Windows-1252.
    std::function<void(const std::string& reason)> failed;
};

// The player in use; the first call makes the Qt Multimedia player unless
// another one was installed.
SoundPlayer& soundPlayer();
// Installs a player (the caller keeps ownership; nullptr goes back to the
// Qt player); answers the one installed before, nullptr for the Qt player.
SoundPlayer* setSoundPlayer(SoundPlayer* player);
// Shut-down: stops and closes the device and releases the Qt player.
void CloseSoundPlayer();

// The name of the sound that is playing; empty while nothing plays.
const std::string& SoundPlaying();

// Plays a sound file when the program's sounds are enabled. A sound that
// cannot be opened or played is reported in one message, and the next play
// can start.
void PlaySoundFile(const ProgramSettings& program, const std::string& path);
// The player's completion: nothing plays any more and the device closes.
void MMControl1_Done();
// The player's failure: as the completion, then the message that says why.
void SoundFailed(const std::string& reason);

// View > Sound for an entry's 21st field: stops the sound that plays, or
// plays the entry's sound, a file of cat's directory ("No Sound File" when
// it names none).
void PlayOrStopSound(const ProgramSettings& program, const CatalogSession& cat, const std::string& field21);

} // namespace qiv
