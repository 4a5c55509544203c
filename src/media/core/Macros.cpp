/*
 * Maps Alt keys to the 30 macro slots and moves the slot texts between a MacroTable and the
 * catalogue's NAME.MCR file. InitMacroKeys fills the key tables that MacroSlotForKey and
 * ExecuteMacroKey read; until it runs, every entry is -1 and no key plays anything. LoadMacros
 * decodes the file into MacroText. StoreMacro changes one slot and rewrites the whole file through
 * SaveMacros, restoring the slot if the write fails.
 */
#include "Macros.h"

#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/SafeOpen.h"
#include "store/WriteUndo.h"

#include <unistd.h>

namespace qiv {

namespace {

// Letters whose Alt key opens a menu and so carries no macro.
bool isMenuLetter(char c)
{
    switch (c) {
    case 'E':
    case 'F':
    case 'H':
    case 'O':
    case 'R':
    case 'U':
    case 'V': return true;
    default: return false;
    }
}

std::string macroFilePath(const CatalogSession& cat)
{
    return catalogPath(cat.DataDir, cat.CatName, ".MCR");
}

} // namespace

void InitMacroKeys(MacroTable& s)
{
    // Alt+0 gives slot 9, and Alt+d for d from 1 to 9 gives slot d - 1.
    for (int d = 0; d <= 9; ++d)
        s.MacroDigitSlot[static_cast<size_t>(d)] = static_cast<int16_t>(d == 0 ? 9 : d - 1);
    int16_t next = 10;
    // Nineteen letters remain after the seven menu letters, so next hands out 10 to 28 and ends at
    // 29, the slot without a key.
    for (char c = 'A'; c <= 'Z'; ++c)
        s.MacroLetterSlot[static_cast<size_t>(c - 'A')] = isMenuLetter(c) ? int16_t(-1) : next++;
}

int MacroSlotForKey(const MacroTable& s, int keyCode)
{
    int slot = -1;
    if (keyCode >= '0' && keyCode <= '9')
        slot = s.MacroDigitSlot[static_cast<size_t>(keyCode - '0')];
    else if (keyCode >= 'A' && keyCode <= 'Z' && !isMenuLetter(static_cast<char>(keyCode)))
        slot = s.MacroLetterSlot[static_cast<size_t>(keyCode - 'A')];
    // Only the keyed slots can be played.
    return slot >= 0 && slot < kMacroKeySlots ? slot : -1;
}

std::string MacroKeyName(int slot)
{
    if (slot < 0 || slot >= kMacroKeySlots)
        return {};
    // Slot 9 is Alt+0, and a slot s below 9 is Alt+(s+1): slot 0 gives "Alt + 1".
    if (slot < 10)
        return std::string("Alt + ") + static_cast<char>(slot == 9 ? '0' : '1' + slot);
    int n = 10;
    // Counts the non-menu letters in the same order as InitMacroKeys: slot 10 is A, and slot 14 is
    // G, since E and F are skipped.
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (isMenuLetter(c))
            continue;
        if (n++ == slot)
            return std::string("Alt + ") + c;
    }
    return {};
}

std::optional<std::string> ExecuteMacroKey(const MacroTable& macros, int keyCode)
{
    const int slot = MacroSlotForKey(macros, keyCode);
    if (slot < 0)
        return std::nullopt;
    const std::string& text = macros.MacroText[static_cast<size_t>(slot)];
    if (text.empty())
        return std::nullopt;
    return text;
}

std::string EncodeMacroFile(const std::array<std::string, 30>& texts)
{
    ByteWriter w;
    for (const std::string& text : texts) {
        // Each record is the text at 68 bytes with blank fill, then the constant 2, making 70
        // bytes per record and 2100 for all 30.
        w.fixed(text, kMacroTextLen, ' ');
        w.le16(2);
    }
    return w.data();
}

std::array<std::string, 30> DecodeMacroFile(const std::string& bytes)
{
    std::array<std::string, 30> texts;
    for (size_t slot = 0; slot < texts.size(); ++slot) {
        const size_t at = slot * kMacroRecordLen;
        // A short file ends the reading: with 100 bytes, slot 0 is whole, slot 1 gets its first 30
        // bytes, and the rest stay empty.
        if (at >= bytes.size())
            break;
        std::string text = bytes.substr(at, kMacroTextLen);
        // A NUL cannot be typed or sent: a damaged record ends there.
        if (const size_t nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        texts[slot] = std::move(text);
    }
    return texts;
}

bool LoadMacros(MacroTable& macros, const CatalogSession& cat)
{
    if (!isValidCatalogName(cat.CatName))
        return false;
    const std::string path = macroFilePath(cat);
    // Opening for binary access would make the file; a catalogue without
    // one keeps the macros in memory.
    if (!FileExists(path))
        return false;
    const int f = SafeOpen(path, FileBinary);
    if (f == 0)
        return false;
    const int64_t size = files::length(f);
    // Reads at most the 30 records; a negative length counts as an empty file.
    const size_t want = static_cast<size_t>(size < 0 ? 0 : (size < kMacroFileLen ? size : kMacroFileLen));
    std::string bytes(want, '\0');
    const int64_t got = want == 0 ? 0 : files::readAt(f, 0, bytes.data(), want);
    // Closed before the result is checked, so a failed read leaves no handle open.
    files::close(f);
    if (got < 0)
        return false;
    bytes.resize(static_cast<size_t>(got));
    // An empty file reads as 30 empty texts and still returns true, which clears every macro.
    macros.MacroText = DecodeMacroFile(bytes);
    return true;
}

IoResult SaveMacros(const MacroTable& macros, const CatalogSession& cat)
{
    if (!isValidCatalogName(cat.CatName))
        return IoResult::failed(kErrRefused, {});
    const std::string path = macroFilePath(cat);
    // Taken before SafeOpen, which may create the file, so that FinishFileWrites knows whether
    // this save made it.
    const bool existed = FileExists(path);
    const int f = SafeOpen(path, FileBinary);
    if (f == 0)
        return LastSafeOpenFailure();
    const std::string bytes = EncodeMacroFile(macros.MacroText);
    WriteUndo undo;
    // The whole file is rewritten from offset 0 through WriteUndo, so a failed write can be put
    // back.
    const IoResult r = undo.write(f, 0, bytes.data(), bytes.size());
    return FinishFileWrites(f, undo, r, existed);
}

bool StoreMacro(MacroTable& macros, const CatalogSession& cat, int slot, const std::string& stored)
{
    // Slot 29 is accepted here even though no key plays it.
    if (slot < 0 || slot >= kMacroSlots)
        return false;
    std::string& text = macros.MacroText[static_cast<size_t>(slot)];
    const std::string before = text;
    text = stored;
    const IoResult r = SaveMacros(macros, cat);
    if (r)
        return true;
    // Memory keeps what the file keeps.
    text = before;
    // A failure already reported, such as by SafeOpen's box, gets no second message; otherwise
    // r.changed chooses the wording.
    if (!r.reported)
        MsgBox(failureMessage("The macro could not be saved", r,
                   r.changed ? "The macro file may hold part of it." : "Nothing was changed."),
            MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

} // namespace qiv
