/*
 * Maps a Qt key and its modifier flags to the platform key numbers and shift bits that the
 * commands compare against. The digit row is matched by scan code first, so a shifted or
 * relabelled top-row key still maps into 48..57.
 */
#include "KeyCodes.h"

#include <Qt>

namespace qiv {

int virtualKeyFor(int qtKey, bool keypad, unsigned scanCode)
{
    // X keyboard codes 10 to 19 are the keys "1" to "9" and "0" of the top
    // row, whatever the layout prints on them.
    if (!keypad && scanCode >= 10 && scanCode <= 19 && !(qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return scanCode == 19 ? 48 : 49 + static_cast<int>(scanCode - 10);
    // Reached for digit keys, or when no top-row scan code applied. For example, top-row 5 gives
    // 53 and keypad 5 gives 101.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 96 + (qtKey - Qt::Key_0) : 48 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 65 + (qtKey - Qt::Key_A);
    // F-keys run in sequence in both numberings, so F3 gives 112 + 2 = 114, which is VK_F3.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_Alt: return VK_ALT;
    case Qt::Key_Control: return 17;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    default: return 0;
    }
}

int shiftBitsFor(bool shift, bool ctrl, bool alt)
{
    return (shift ? ShiftMask : 0) | (ctrl ? CtrlMask : 0) | (alt ? AltMask : 0);
}

} // namespace qiv
