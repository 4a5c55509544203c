#pragma once
// The text operations of the support library: substring tests and
// replacement, the sound and picture names of an entry's 21st field, the
// stored form of the Alt-key macros, and starting another program.
// Texts are Windows-1252 byte strings; truth values passed in and out are
// 16-bit: -1 true, 0 false.

#include <cstdint>
#include <string>

namespace qiv {

// Room that callers of ReplaceSubstr leave after the text, and the sizes of
// the name and macro buffers.
constexpr size_t kReplaceRoom = 255;
constexpr size_t kNameBufferLen = 65;
constexpr size_t kMacroBufferLen = 64;

// -1 when pattern occurs in text, else 0. matchCase -1 (any non-zero): the
// case must match; 0: letters are compared as upper case (Windows-1252
// folding, accented letters included). An empty pattern occurs in any text.
int16_t IsSubstr(const std::string& pattern, const std::string& text, int16_t matchCase);

// buffer holds a text followed by NULs (the callers add 255). Every
// occurrence of find in the text (the bytes before the first NUL) is
// replaced by repl, left to right; replaced text is not searched again.
// The new text never grows past the buffer's size: once a replacement would
// not fit, the remaining occurrences are left as they are. Answers the
// length of the new text, which then stands at the buffer's start followed
// by NULs; 0 when nothing was replaced (no occurrence, an empty find text,
// no room) or when the new text would be empty, and then the buffer is left
// as it was. The buffer keeps its size.
int16_t ReplaceSubstr(const std::string& find, const std::string& repl, std::string& buffer, int16_t matchCase);

// The 21st field holds the wave file name, one blank and the bitmap file
// name; either may be empty (" " names neither), and the field is padded
// with blanks (or NULs) to its width. When a name is found the answer is 0
// and buffer is the name padded with blanks to at least 65 characters;
// otherwise the answer is 1 and buffer is left as it was.
int16_t GetWAVName(const std::string& field21, std::string& buffer);
int16_t GetBMPName(const std::string& field21, std::string& buffer);

// Macros are stored in the notation of the keystroke sender: the characters
// it treats specially (+ ^ % ~ ( ) { } [ ]) are wrapped in braces ("{+}")
// and a typed line break (CR LF or LF) is stored as {ENTER}; everything
// else is kept. UnFilterMacro turns a stored form back into the typed form
// (a line break becomes CR LF); brace groups it does not know are kept as
// they stand. Both answer n, the length of the result, at most 64: the
// buffer is the result padded with blanks to at least 64 characters. A text
// whose result would be longer is cut before the first brace group or line
// break that no longer fits, never inside one.
int16_t FilterMacro(const std::string& text, std::string& buffer);
int16_t UnFilterMacro(const std::string& stored, std::string& buffer);

// Starts the program named first in commandLine (a name with blanks may be
// put in double quotes), with the rest of the line, blanks around it
// removed, as its one argument (none when the rest is empty). The program
// runs on its own; this does not wait for it, and no shell is involved.
// Answers whether the program could be started.
bool RunProgram(const std::string& commandLine);

} // namespace qiv
