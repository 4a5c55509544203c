#pragma once
// Switching a set of files over to new ones so that a kill at any moment
// leaves the old set or the new one, and nothing the program did not make
// is ever touched.
//
// A command that replaces, renames or removes files of a catalogue holds
// the catalogue's lock (store/CatalogLock.h) and writes its intent in the
// record NAME.SWX beside the catalogue before it changes anything:
//   - begun: the temporary files it is about to make (each made new, never
//     over a file that is there: one that is there is in the way, and the
//     command stops before its record is written);
//   - switching: the steps that put them in place (move a file to its final
//     name, replacing what is there; remove a file), written over the begun
//     record when every new file is complete.
// The record is written as NAME.SW$ and renamed, so it is whole or absent;
// it is removed last.
//
// Killed while begun, recovery removes the temporaries the record names
// (undone). Killed while switching, every new file is complete: recovery
// carries out the steps not yet done (finished). Every step can be done
// again from where it stands, so a recovery that is itself killed is
// finished by the next one.
//
// A record is applied only if it is one the program could have written:
// its file is named after its catalogue, its command is one of the
// program's, and each temporary and step is one that command makes on that
// catalogue's own files (store/SwitchRules.h). The recovery itself is in
// store/FolderRecovery.h.

#include "CatalogLock.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

// The commands that switch files over, as their records name them.
enum class SwitchCommand : uint8_t {
    New = 1,
    Import = 2,
    Rename = 3,
    Delete = 4,
    ChangeFormat = 5,
    EliminateDeleted = 6,
    Sort = 7,
    ReIndex = 8,
};

// "New", "Import", "Rename", "Delete", "Change Format", "Eliminate
// Deleted", "Sort", "ReIndex"; empty for a code that is none of them.
std::string commandName(SwitchCommand command);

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
    SwitchCommand command = SwitchCommand::New;
    std::string catalog; // the catalogue it concerns
    std::vector<std::string> temporaries; // names in the folder the command makes
    std::vector<SwitchStep> steps; // empty: begun, the switch not yet under way
};

// The names a command builds a new catalogue under before it takes its own:
// New and Import build NEW$$$, Change Format rebuilds into TMP$$$.
inline constexpr const char* kNewBuildName = "NEW$$$";
inline constexpr const char* kRebuildName = "TMP$$$";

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

// The largest record the program writes (every file of a catalogue moved,
// with names of the longest): a larger file is not read.
inline constexpr size_t kLargestSwitchRecord = 64 * 1024;

// Empty when the record agrees with the files of dir, else why not.
std::string switchRecordDisagreement(const std::string& dir, const SwitchRecord& record);

// The record alone, for a command that carries out the steps itself (and
// may put them back on a failure): written before the first step, removed
// after the last. A failed write leaves no record. The caller holds the
// catalogue's lock.
IoResult WriteSwitchRecord(const std::string& dir, const std::string& name, const SwitchRecord& record);
IoResult RemoveSwitchRecord(const std::string& dir, const std::string& name);

// Writes the record as dir/NAME.SWX, carries out its steps, removes the
// temporaries it names that are still there and the record. A failure
// before the record is in place changes nothing; one after it leaves the
// record, which the next recovery finishes from.
IoResult SwitchOver(const std::string& dir, const std::string& name, const SwitchRecord& record);

// Carries out the steps of a record from where they stand, removes the
// temporaries it names that are left, then the record at recordPath.
IoResult CompleteSwitch(const std::string& dir, const SwitchRecord& record, const std::string& recordPath);

// Removes a temporary the program made: the file and, for a key index file
// being built, the engine's log files beside it. Only an ordinary file is
// removed; a link or anything else under the name stays.
bool removeTemporary(const std::string& dir, const std::string& leaf);

// The work of one command on a catalogue, from its first temporary to its
// switch: begin() takes the locks (the catalogue's and the build name's)
// and writes the begun record; the command then makes its temporaries (each
// named in begin, each new); switchOver() puts them in place. Gone without
// a switch (a failure, a Cancel, an early return), the work removes its
// temporaries and its record: nothing of it stays.
class CommandWork
{
public:
    CommandWork(std::string dir, SwitchCommand command, std::string catalog);
    ~CommandWork();
    CommandWork(const CommandWork&) = delete;
    CommandWork& operator=(const CommandWork&) = delete;

    // Fails, with nothing written, when a lock is held by another copy or
    // a temporary's name is taken (EEXIST, the file in the way).
    IoResult begin(const std::vector<std::string>& temporaries);
    // The steps that put the temporaries in place: as SwitchOver. From the
    // moment the switching record is in place the files are the
    // recovery's, whatever the answer.
    IoResult switchOver(std::vector<SwitchStep> steps);
    // Removes the temporaries and the record now.
    void abandon();
    // For a command that writes its switching record itself (with
    // WriteSwitchRecord, over the begun one, naming the same temporaries)
    // and carries out and removes it: from here the files are the
    // command's and the recovery's, and nothing is removed when the work
    // goes.
    void handOver() { m_begun = false; }
    const std::vector<std::string>& temporaries() const { return m_record.temporaries; }

    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
    SwitchRecord m_record;
    std::vector<CatalogLock> m_locks;
    bool m_begun = false;
};

// The folder of a catalogue's backups, inside the catalogue directory, the
// ending of a backup folder not yet complete, and the file the backup
// program puts first into such a folder (and into a BACKUP folder it made)
// with kBackupMark in it: a folder without it is not the program's.
inline constexpr const char* kBackupFolder = "BACKUP";
inline constexpr const char* kUnfinishedBackup = ".partial";
inline constexpr const char* kBackupMarkFile = ".qivback";
inline constexpr const char* kBackupMark = "QIVANTA backup in progress\n";

// True when leaf is the name the backup program gives the folder of a
// backup it has not finished: NAME-YYYYMMDD-HHMMSS.partial, or with -N
// (1 or 2 digits) before .partial, NAME a catalogue name; the catalogue's
// name into name when given.
bool isUnfinishedBackupFolder(const std::string& leaf, std::string* name = nullptr);

// True when folder (not a link) holds the backup program's mark file.
bool holdsBackupMark(const std::string& folder);

// Writes the mark file into folder: 0, or the errno of the failure.
int writeBackupMark(const std::string& folder);

// Removes an unfinished backup folder the backup program made (it holds
// the mark): the catalogue files in it, the mark, then the folder. A folder
// without the mark, a link, and anything in the folder other than those
// files stay. False when the folder stays.
bool removeBackupFolder(const std::string& folder, const std::string& name);

} // namespace qiv
