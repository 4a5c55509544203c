#pragma once
// Pictures and sounds of an entry: Edit > Picture/Sound, View > Picture,
// View > Sound and View > Thumbnail, the clicks on the thumbnail and the
// sound icon, and the sound player behind View > Sound.
//
// An entry names its wave file and its bitmap file in its 21st field (the
// hidden box 20): the wave name, one blank, the bitmap name. Both files lie
// in the catalogue directory.

#include <functional>
#include <optional>
#include <string>

class QString;

namespace qiv {

class frmQIVMain;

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

// The full path of a file named in the 21st field: the catalogue directory
// and the name, its spelling matched case-insensitively against the files
// there. nullopt for an empty name and for a name that could reach outside
// the directory ("/" or "..").
std::optional<std::string> CatalogFilePath(const std::string& name);
// The same as a QString for the toolkit's file functions; empty when refused.
QString CatalogFileQPath(const std::string& name);

// The picture and sound names in a 21st field's text; empty when none.
std::string WavNameOf(const std::string& field21);
std::string BmpNameOf(const std::string& field21);

// Enable or disable View > Picture and View > Sound.
void EnablePicture(frmQIVMain& w);
void DisablePicture(frmQIVMain& w);
void EnableSound(frmQIVMain& w);
void DisableSound(frmQIVMain& w);

// Plays a sound file when sounds are enabled; nothing is reported when the
// file cannot be opened.
void PlaySoundFile(const std::string& path);
// The player's completion: nothing plays any more and the device closes.
void MMControl1_Done();

// The menu commands.
void mnuEPicSound_Click(frmQIVMain& w);
void mnuVShowBMP_Click(frmQIVMain& w);
void mnuVPlayWav_Click(frmQIVMain& w);
// Switches the thumbnail; call it after the View > Thumbnail item was
// chosen (the item's check mark is set from the thumbnail's new state).
void mnuVThumbnail_Click(frmQIVMain& w);

// A click on the thumbnail runs View > Picture, a click on the sound icon
// View > Sound, each only while its item is enabled.
void Image1_Click(frmQIVMain& w);
void Image2_Click(frmQIVMain& w);
// Makes the thumbnail and the sound icon of the window take clicks.
void ConnectPicSoundClicks(frmQIVMain& w);

} // namespace qiv
