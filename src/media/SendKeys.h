#pragma once
// Typing a text into the focused control as if the user typed it. The text
// is in the keystroke notation in which macros are stored (FilterMacro):
//
//   {x}           the character x itself, for the characters below that
//                 have a meaning of their own, braces included ("{{}")
//   {ENTER} ~     Enter; also {TAB}, {ESC}, {BS} ({BKSP}, {BACKSPACE}),
//                 {DEL} ({DELETE}), {INS} ({INSERT}), {HOME}, {END},
//                 {LEFT}, {RIGHT}, {UP}, {DOWN}, {PGUP}, {PGDN}, {F1}..{F16}
//   {name n}      that key n times ({x n} for a character)
//   + ^ %         Shift, Ctrl, Alt held for the next key, or for the keys
//                 of a following group in parentheses: "+(ab)"
//
// A brace group that names no key is typed as it stands. Every other byte
// is a Windows-1252 character typed as itself.
//
// SendKeys returns at once: the keys are delivered one per turn of the
// message loop, each to whichever widget has the focus when its turn comes,
// so a key that moves the focus (Enter, Tab) sends the rest on to the next
// control. Texts sent while earlier keys are still on their way queue
// behind them.

#include "media/core/MacroTable.h"

#include <QKeyEvent>

#include <string>
#include <vector>

namespace qiv {

struct SentKey
{
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text; // what the key types
};

// The keys a text in keystroke notation stands for.
std::vector<SentKey> ParseKeys(const std::string& keys);

void SendKeys(const std::string& keys);

// Whether keys are still waiting to be delivered.
bool SendKeysPending();

// Plays the macro of an Alt key (InitMacroKeys, ExecuteMacroKey): the main
// window's Alt-key handler. Keys delivered by a macro never start another
// macro, so a macro that sends its own Alt key cannot repeat itself forever.
void PlayMacroKey(const MacroTable& macros, int keyCode);

} // namespace qiv
