#pragma once
// Key codes as the program's commands know them: the platform's virtual key
// numbers ("0".."9" = 48..57, "A".."Z" = 65..90, F1 = 112, PageDown = 34,
// Alt = 18, the keypad digits 96..105) and the shift state as bits (1 Shift,
// 2 Ctrl, 4 Alt). The windows translate the toolkit's keys at their edge.

namespace qiv {

enum ShiftBits { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

constexpr int VK_PAGEDOWN = 34;
constexpr int VK_ALT = 18;
constexpr int VK_F1 = 112;
constexpr int VK_F3 = 114;

// qtKey is a Qt::Key value; keypad tells whether it came from the keypad;
// scanCode is the key's position (the X keyboard code, 0 when unknown).
// The digit row counts by position, so Alt+Shift+1, or "1" on a layout
// whose top row types other characters, still gives the code of "1".
// Answers 0 for a key the commands have no code for.
int virtualKeyFor(int qtKey, bool keypad, unsigned scanCode = 0);
int shiftBitsFor(bool shift, bool ctrl, bool alt);

} // namespace qiv
