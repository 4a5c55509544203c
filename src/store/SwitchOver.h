#pragma once
// Switching a set of files over to new ones so that a kill at any moment
// leaves the old set or the new one.
//
// A command that replaces, renames or removes several files of a folder
// first builds every new file complete under a temporary name of the
// program's own (see isProgramTemporary), then describes the switch as a
// list of steps (move a file to its final name, replacing what is there;
// remove a file) and calls SwitchOver. That writes the intent record
// NAME.SWX beside the files (written as NAME.SW$ and renamed, so the record
// is either whole or absent), carries out the steps in order and removes
// the record last.
//
// Killed before the record is in place, the old files are all there and
// the new ones are temporaries: the next recovery removes them (undone).
// Killed after, every new file is complete: the next recovery carries out
// the steps not yet done (finished). Every step can be done again from
// where it stands, so a recovery that is itself killed is finished by the
// next one. A record that cannot be read, or that disagrees with the files
// (a file to be moved that is neither under its old name with the length
// it had nor under its new one), is renamed NAME.SWX.BAD and reported,
// never applied.
//
// Recovery runs for a whole folder: at every catalogue open, at start-up
// and when the maintenance window lists a folder.

#include "platform/IoResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

struct SwitchStep
{
    enum Kind : uint8_t { Move = 1, Remove = 2 };
    Kind kind = Move;
    std::string from; // a name in the folder: the file moved or removed
    std::string to; // Move: the name it takes
    int64_t length = -1; // Move: from's length when the record was written
};

struct SwitchRecord
{
    std::string command; // as the recovery message names it: "Rename"
    std::string catalog; // the catalogue it concerns
    std::vector<SwitchStep> steps;
};

// dir/NAME.SWX and the name it is written under first.
std::string SwitchRecordPath(const std::string& dir, const std::string& name);
std::string SwitchRecordTempPath(const std::string& dir, const std::string& name);

// A step moving dir/from to dir/to, with from's present length.
SwitchStep moveStep(const std::string& dir, const std::string& from, const std::string& to);
SwitchStep removeStep(const std::string& name);

// The record's bytes, and the record out of them (false: not a whole
// record of this program).
std::string encodeSwitchRecord(const SwitchRecord& record);
bool decodeSwitchRecord(const std::string& bytes, SwitchRecord& record);

// Empty when the record agrees with the files of dir, else why not.
std::string switchRecordDisagreement(const std::string& dir, const SwitchRecord& record);

// The record alone, for a command that carries out the steps itself (and
// may put them back on a failure): written before the first step, removed
// after the last. A failed write leaves no record.
IoResult WriteSwitchRecord(const std::string& dir, const std::string& name, const SwitchRecord& record);
IoResult RemoveSwitchRecord(const std::string& dir, const std::string& name);

// Writes the record as dir/NAME.SWX, carries out its steps and removes it.
// A failure before the record is in place changes nothing; one after it
// leaves the record, which the next recovery finishes from.
IoResult SwitchOver(const std::string& dir, const std::string& name, const SwitchRecord& record);

// Carries out the steps of a record from where they stand, then removes
// the record at recordPath.
IoResult CompleteSwitch(const std::string& dir, const SwitchRecord& record, const std::string& recordPath);

// True when leaf is a name that only this program gives its temporary
// files: TMP$$$.* and NEW$$$.* (catalogues being built) with their index
// files, NAME.DAT.tmp, NAME.WDX.tmp, NAME.WDX-build, QIVnnnnn.$$$,
// NAME.SW$, NAME.LW$, QIV.INI.new, and an index temporary's own log files.
bool isProgramTemporary(const std::string& leaf);

// The folder of a catalogue's backups, inside the catalogue directory, and
// the ending of a backup folder not yet complete.
inline constexpr const char* kBackupFolder = "BACKUP";
inline constexpr const char* kUnfinishedBackup = ".partial";

// True when leaf is the name the backup program gives the folder of a
// backup it has not finished: NAME-YYYYMMDD-HHMMSS.partial, or with -N
// (1 or 2 digits) before .partial, NAME a catalogue name.
bool isUnfinishedBackupFolder(const std::string& leaf);

// Removes folder's ordinary files, then folder; what is not an ordinary
// file stays, and with it the folder. False when the folder stays.
bool removeBackupFolder(const std::string& folder);

// What the recovery of a folder did.
struct FolderRecovery
{
    std::vector<std::string> finished; // "Rename of catalog BOOKS"
    std::vector<std::string> setAside; // full sentences
    std::vector<std::string> removed; // temporaries removed (leaf names)
    std::vector<std::string> failures; // full sentences
};

// Finishes or sets aside every switch record of dir, then removes every
// temporary of the program there that no set-aside record names, finishes
// the link walk of every sort cut short there (store/LinkWalk.h), and
// removes every unfinished backup folder in dir/BACKUP (listed as
// BACKUP/leaf).
FolderRecovery RecoverFolder(const std::string& dir);

// One message for all of it; empty when there is nothing to say.
std::string recoveryMessage(const FolderRecovery& done);

// RecoverFolder, and the message in one box when there is one.
void RecoverFolderAndSay(const std::string& dir);

// RecoverFolder for each folder (a folder named twice, in any spelling,
// once), and what they all did in one box when there is anything to say.
void RecoverFoldersAndSay(const std::vector<std::string>& dirs);

} // namespace qiv
