#pragma once
// Rebuilding the key indexes of a catalogue from its entries (Utilities >
// ReIndex, and the end of Eliminate Deleted).
//
// Each key field's index is written anew under a temporary name beside the
// old one and put in the old one's place only once every index is complete:
// a failure leaves the old indexes as they were, and a file that is damaged
// or not an index at all is simply replaced. Every entry gets exactly the
// key that Save gives it, once.

#include "platform/IoResult.h"
#include "store/CatalogSession.h"
#include "store/Records.h"
#include "store/SwitchOver.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qiv {

// The key indexes of the open catalogue in its directory, built into
// temporary files and then put in place, or thrown away. The session's
// KeyIndexCount is set to this rebuild's slots while keys are added.
class KeyIndexRebuild
{
public:
    explicit KeyIndexRebuild(CatalogSession& catalog);
    // Throws away whatever was not put in place.
    ~KeyIndexRebuild();
    KeyIndexRebuild(const KeyIndexRebuild&) = delete;
    KeyIndexRebuild& operator=(const KeyIndexRebuild&) = delete;

    bool hasKeyFields() const { return !m_slots.empty(); }
    // The names of the temporary index files create() makes, for the
    // record of the command that runs the rebuild.
    std::vector<std::string> temporaries() const;

    // Creates the temporary index files, empty. False when one cannot be
    // created (failure() says why; the caller reports it); nothing is left
    // behind.
    bool create();
    // Adds the entry's keys under its number, as Save adds them.
    bool add(const EntryRecord& entry, int32_t entryNo);
    // Completes the temporary files; false when one could not be written.
    bool finish();
    // Puts every finished file in the place of the catalogue's index file
    // in one switch-over under work's record: a kill leaves every index old
    // or every index new. False when they could not be put in place
    // (failure() says why; changed when the switch began and the next open
    // finishes it).
    bool commit(CommandWork& work);
    // Closes and deletes the temporary files.
    void discard();
    // Why create, finish or commit failed, told of the catalogue's index
    // file concerned.
    const IoResult& failure() const { return m_failure; }
    // The finished temporary files and the index files each replaces, for a
    // caller that puts them in place itself (in a switch-over with other
    // files); from then on they are the caller's, not deleted here.
    std::vector<std::pair<std::string, std::string>> handOver();

    // The index file of field f and its temporary file, in dataDir.
    static std::string finalPath(const std::string& dataDir, int fieldNo, const std::string& catName);
    static std::string tempPath(const std::string& dataDir, int fieldNo, const std::string& catName);

private:
    struct Slot
    {
        int16_t fieldNo = 0;
        int16_t handle = -1;
        bool made = false; // the temporary file is there, ours to delete
        bool complete = false; // ... and holds every key
    };
    std::string finalPath(int fieldNo) const { return finalPath(m_dataDir, fieldNo, m_catName); }
    std::string tempPath(int fieldNo) const { return tempPath(m_dataDir, fieldNo, m_catName); }

    CatalogSession& m_catalog;
    std::vector<Slot> m_slots;
    std::string m_dataDir;
    std::string m_catName;
    KeyIndexSlots m_keySlots {};
    IoResult m_failure;
};

enum class ReIndexOutcome { NoKeyFields, Rebuilt, Cancelled, Failed };

// Utilities > ReIndex: every key index of the open catalogue built anew
// from entries 1 to EntryCount, deleted ones included, under the gauge
// "Building Indexes...." with Cancel. After Cancel the index files are
// deleted ("Indexing aborted. Index files have been deleted."); after a
// failure they are left as they were, with one message. The caller erases
// the screen first and keeps the main window disabled while it runs.
ReIndexOutcome ReIndexCatalog(CatalogSession& catalog);

} // namespace qiv
