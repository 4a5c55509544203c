#pragma once
// What each command that switches files over may do, so that a record in a
// folder is applied only when the program could have written it: its file
// is named after its catalogue (a rename's after either name), its command
// is one of the program's, each temporary is one that command makes for
// that catalogue, and each step puts such a temporary in the place of one
// of that catalogue's own files, renames the catalogue's own files to the
// new name's (or back), or removes one of them. A record naming any other
// file, another catalogue's included, is refused whole.

#include "SwitchOver.h"

#include <string>
#include <vector>

namespace qiv {

// A file of catalogue name: 0 .DAT, 1 .SET, 2 .MCR, 3 .MEM, 4 .JNL, and
// kIndexKind + f for the key index of field f; -1 when leaf is none of
// them. Letters compare whatever their case.
inline constexpr int kIndexKind = 100;
int catalogFileKind(const std::string& name, const std::string& leaf);

// True when command makes leaf as a temporary for catalogue name.
bool isCommandTemporary(SwitchCommand command, const std::string& name, const std::string& leaf);

// Why the record found as dir/STEM.SWX is not one the program could have
// written; empty when it is. Says nothing of the record's own texts.
std::string switchRecordForgery(const std::string& stem, const SwitchRecord& record);

// The names whose locks a recovery of the record holds: its catalogue, a
// rename's other name, and the build name of its temporaries.
std::vector<std::string> switchRecordLocks(const SwitchRecord& record);

} // namespace qiv
