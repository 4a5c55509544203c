#pragma once
// The Alt-key macros of a catalogue: which Alt key plays which of the 30
// slots, the catalogue's macro file NAME.MCR, and which text an Alt key
// plays. The texts live in a MacroTable's MacroText in their stored form (the
// keystroke notation of FilterMacro); sending them as keystrokes is the
// windows' business (mainwin/SendKeys.h).
//
// NAME.MCR in the catalogue directory: 30 records of 70 bytes, one per slot
// in slot order, no header. A record is the text filled up to 68 bytes with
// blanks, then the little-endian 16-bit number 2 (ignored when read).

#include "media/core/MacroTable.h"
#include "platform/IoResult.h"
#include "store/CatalogSession.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qiv {

constexpr int kMacroKeySlots = 29; // slot 29 is stored but has no key
constexpr int kMacroTextLen = 68;
constexpr int kMacroRecordLen = 70;
constexpr int kMacroFileLen = 2100; // 30 records

// Fills MacroDigitSlot and MacroLetterSlot: Alt+1 to Alt+9 give slots 0 to
// 8 and Alt+0 slot 9; the letters A to Z in order give slots 10 to 28,
// skipping E, F, H, O, R, U and V, which the menus keep (-1).
void InitMacroKeys(MacroTable& macros);

// The slot an Alt key plays, -1 for none. keyCode is the platform key code:
// "0".."9" = 48..57, "A".."Z" = 65..90; any other code has no slot.
int MacroSlotForKey(const MacroTable& macros, int keyCode);

// The editor's name of a slot's key: "Alt + 1" ... "Alt + 0", "Alt + A" ...;
// empty for slot 29 and anything out of range.
std::string MacroKeyName(int slot);

// The stored text that Alt+key plays, nothing when the key has no slot or
// its macro is empty.
std::optional<std::string> ExecuteMacroKey(const MacroTable& macros, int keyCode);

// The whole macro file for these 30 texts, and the texts read back from a
// file's bytes. A text longer than 68 bytes is cut; a file shorter than 2100
// bytes gives what it holds of each record (missing records are empty);
// each text ends before its first NUL and loses its trailing blanks.
std::string EncodeMacroFile(const std::array<std::string, 30>& texts);
std::array<std::string, 30> DecodeMacroFile(const std::string& bytes);

// Reads the catalogue's DataDir/CatName.MCR into MacroText. False, with
// MacroText unchanged, when there is no open catalogue name, no such file,
// or it could not be opened or read (SafeOpen has then shown its box). Never
// creates the file.
bool LoadMacros(MacroTable& macros, const CatalogSession& cat);

// Writes MacroText to the catalogue's DataDir/CatName.MCR, creating it when
// needed, all or nothing: a write that fails is put back (a file made here
// is removed again). A failed open has been reported by SafeOpen's box.
IoResult SaveMacros(const MacroTable& macros, const CatalogSession& cat);

// Save in the macro editor: slot's stored text becomes `stored` and the file
// is rewritten. On failure the slot keeps its old text, as the file does,
// and one message says why. True when saved.
bool StoreMacro(MacroTable& macros, const CatalogSession& cat, int slot, const std::string& stored);

} // namespace qiv
