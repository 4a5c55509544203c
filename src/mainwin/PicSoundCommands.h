#pragma once
// Pictures and sounds of the entry on the main window: Edit > Picture/Sound,
// View > Picture, View > Sound and View > Thumbnail, and the clicks on the
// thumbnail and the sound icon. The entry names its wave file and its bitmap
// file in its 21st field, the hidden box 20.

#include "media/SoundPlayer.h"
#include "media/core/PicSoundFiles.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

namespace qiv {

class EntryScreen;

// Enable or disable View > Picture and View > Sound.
void EnablePicture(EntryScreen& w);
void DisablePicture(EntryScreen& w);
void EnableSound(EntryScreen& w);
void DisableSound(EntryScreen& w);

// Shows the sound icon and the thumbnail that the entry on screen names,
// and enables View > Sound and View > Picture to match. While the
// thumbnail is hidden no picture file is read.
void ShowEntryPicSound(EntryScreen& w, const CatalogSession& catalog);

// The menu commands.
// Edit > Picture/Sound: true when the dialog was confirmed with OK; false
// when it was cancelled or not opened (a read-only run, no catalogue, no
// room for the names). The stored entry is shown again as the cursor's.
bool mnuEPicSound_Click(
    EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program, BrowseCursor& cursor);
void mnuVShowBMP_Click(EntryScreen& w, const CatalogSession& catalog);
void mnuVPlayWav_Click(EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program);
// Switches the thumbnail; call it after the View > Thumbnail item was
// chosen (the item's check mark is set from the thumbnail's new state).
void mnuVThumbnail_Click(EntryScreen& w, const CatalogSession& catalog);

// A click on the thumbnail runs View > Picture, a click on the sound icon
// View > Sound, each only while its item is enabled.
void Image1_Click(EntryScreen& w, const CatalogSession& catalog);
void Image2_Click(EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program);
// Makes the thumbnail and the sound icon of the window take clicks.
void ConnectPicSoundClicks(EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program);

} // namespace qiv
