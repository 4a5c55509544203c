/*
 * Decides whether a switch record found in a folder is one the program could have written, and
 * which locks its recovery needs. switchRecordForgery checks the command and the catalogue name,
 * works out a rename's other name from its steps, checks the record's stem, then tests each
 * temporary with isCommandTemporary and each step with isCommandStep. Any single failure refuses
 * the whole record. Every test rests on catalogFileKind, which compares a leaf, ignoring case,
 * against each file name the catalogue can have.
 */
#include "SwitchRules.h"

#include "CatalogNames.h"
#include "KeyIndex.h"
#include "Records.h"

#include <cstring>
#include <strings.h>

namespace qiv {

namespace {

// Ignores case through strcasecmp, so "books.dat" matches "BOOKS.DAT".
bool sameName(const std::string& a, const std::string& b)
{
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The file of kind (see catalogFileKind) of catalogue name.
std::string fileOf(const std::string& name, int kind)
{
    // Index kinds count up from kIndexKind, so kind 103 is field 3's key index. A negative kind,
    // or one between the extensions' count and kIndexKind, gives an empty name.
    if (kind >= kIndexKind)
        return IndexFileName(kind - kIndexKind, name);
    if (kind >= 0 && kind < static_cast<int>(std::size(CatalogExtensions)))
        return name + CatalogExtensions[kind];
    return {};
}

// The name whose lock guards a temporary of a build name.
bool isBuildTemporary(SwitchCommand command)
{
    // These are the three commands that build under NEW$$$ or TMP$$$ rather than beside the
    // catalogue's own files.
    return command == SwitchCommand::New || command == SwitchCommand::Import || command == SwitchCommand::ChangeFormat;
}

const char* buildNameOf(SwitchCommand command)
{
    return command == SwitchCommand::ChangeFormat ? kRebuildName : kNewBuildName;
}

// The other name of a rename: the name of a step's file that is not the
// catalogue's, found from a step on a file with an extension (every
// catalogue has its .DAT and .SET). Empty when there is none.
std::string renameTarget(const SwitchRecord& record)
{
    // For catalogue BOOKS, a step moving BOOKS.DAT to NOVELS.DAT gives NOVELS, and so does one
    // moving NOVELS.SET back to BOOKS.SET. The first match wins; a later step aimed at another
    // name then fails isCommandStep.
    for (const SwitchStep& s : record.steps) {
        for (int kind = 0; kind < static_cast<int>(std::size(CatalogExtensions)); ++kind) {
            const std::string ext = CatalogExtensions[kind];
            const std::string* other = nullptr;
            if (sameName(s.from, fileOf(record.catalog, kind)))
                other = &s.to;
            else if (sameName(s.to, fileOf(record.catalog, kind)))
                other = &s.from;
            // Both names must carry the same extension, so moving BOOKS.DAT to NOVELS.SET gives no
            // target here.
            if (other && endsWithNoCase(*other, ext.c_str()))
                return other->substr(0, other->size() - ext.size());
        }
    }
    return {};
}

bool isCommandStep(const SwitchRecord& record, const std::string& target, const SwitchStep& s)
{
    const std::string& name = record.catalog;
    const int toKind = s.kind == SwitchStep::Move ? catalogFileKind(name, s.to) : -1;
    switch (record.command) {
    case SwitchCommand::New:
    case SwitchCommand::Import:
    case SwitchCommand::ChangeFormat: {
        if (s.kind != SwitchStep::Move || toKind < 0 || !isCommandTemporary(record.command, name, s.from))
            return false;
        // A temporary goes in the place of the file of its own kind; the
        // set-up kept aside by Change Format goes back over the set-up.
        const int fromKind = catalogFileKind(buildNameOf(record.command), s.from);
        // The from kind is taken against the build name and the to kind against the catalogue:
        // NEW$$$.SET onto BOOKS.SET gives 1 and 1. A leaf that is no build file but ends in .OST
        // may go only over the .SET.
        return fromKind == toKind || (fromKind < 0 && toKind == 1 && endsWithNoCase(s.from, ".OST"));
    }
    case SwitchCommand::EliminateDeleted:
    case SwitchCommand::Sort:
    case SwitchCommand::ReIndex: {
        // For a Move the kind comes from the destination, for a Remove from the removed file.
        // Removals are limited to key index files.
        const int fromKind = catalogFileKind(name, s.kind == SwitchStep::Move ? s.to : s.from);
        if (s.kind == SwitchStep::Remove)
            return fromKind >= kIndexKind;
        const bool entries = record.command == SwitchCommand::EliminateDeleted && toKind == 0;
        // The source must be the destination with .tmp appended, so one file's .tmp cannot go over
        // another file. Only Eliminate Deleted may replace the .DAT (kind 0).
        return (toKind >= kIndexKind || entries) && sameName(s.from, s.to + ".tmp");
    }
    case SwitchCommand::Delete: return s.kind == SwitchStep::Remove && catalogFileKind(name, s.from) >= 0;
    case SwitchCommand::Rename: {
        if (s.kind != SwitchStep::Move)
            return false;
        // A forward step takes a catalogue file to the target's file of the same kind. Otherwise
        // it must be a move back, from the target's file onto the catalogue's file of that kind.
        const int kind = catalogFileKind(name, s.from);
        if (kind >= 0)
            return sameName(s.to, fileOf(target, kind));
        const int back = catalogFileKind(name, s.to);
        return back >= 0 && sameName(s.from, fileOf(target, back));
    }
    }
    // This is reached only for a command code outside the enumeration.
    return false;
}

} // namespace

int catalogFileKind(const std::string& name, const std::string& leaf)
{
    // An invalid catalogue name matches no file, so every leaf gets -1.
    if (!isValidCatalogName(name))
        return -1;
    for (int kind = 0; kind < static_cast<int>(std::size(CatalogExtensions)); ++kind)
        if (sameName(leaf, fileOf(name, kind)))
            return kind;
    for (int f = 0; f < kFieldCount; ++f)
        if (sameName(leaf, IndexFileName(f, name)))
            return kIndexKind + f;
    return -1;
}

bool isCommandTemporary(SwitchCommand command, const std::string& name, const std::string& leaf)
{
    switch (command) {
    case SwitchCommand::New:
    case SwitchCommand::Import: return catalogFileKind(kNewBuildName, leaf) >= 0;
    case SwitchCommand::ChangeFormat: {
        const int kind = catalogFileKind(kRebuildName, leaf);
        return kind == 0 || kind == 1 || sameName(leaf, std::string(kRebuildName) + ".OST");
    }
    case SwitchCommand::EliminateDeleted:
    case SwitchCommand::Sort:
    case SwitchCommand::ReIndex: {
        if (!endsWithNoCase(leaf, ".tmp"))
            return false;
        // The four characters of ".tmp" are stripped and what remains is looked up among the
        // catalogue's files.
        const int kind = catalogFileKind(name, leaf.substr(0, leaf.size() - 4));
        return kind >= kIndexKind || (kind == 0 && command == SwitchCommand::EliminateDeleted);
    }
    case SwitchCommand::Rename:
    case SwitchCommand::Delete: return false;
    }
    return false;
}

std::string switchRecordForgery(const std::string& stem, const SwitchRecord& record)
{
    const char* notOurs = "it is not a record this program writes for that catalog";
    // An unknown command shows up as an empty commandName.
    if (commandName(record.command).empty() || !isValidCatalogName(record.catalog))
        return notOurs;
    const std::string target = record.command == SwitchCommand::Rename ? renameTarget(record) : std::string();
    if (record.command == SwitchCommand::Rename && (!isValidCatalogName(target) || sameName(target, record.catalog)))
        return notOurs;
    // A rename's record may sit under either name.
    if (!sameName(stem, record.catalog) && !(record.command == SwitchCommand::Rename && sameName(stem, target)))
        return "it is not named after the catalog it changes";
    for (const std::string& leaf : record.temporaries)
        if (!isCommandTemporary(record.command, record.catalog, leaf))
            return notOurs;
    for (const SwitchStep& s : record.steps)
        if (!isCommandStep(record, target, s))
            return notOurs;
    return {};
}

std::vector<std::string> switchRecordLocks(const SwitchRecord& record)
{
    // The list starts with the catalogue, then adds a rename's target, then NEW$$$ or TMP$$$ for
    // the build commands.
    std::vector<std::string> names {record.catalog};
    if (record.command == SwitchCommand::Rename)
        names.push_back(renameTarget(record));
    if (isBuildTemporary(record.command))
        names.emplace_back(buildNameOf(record.command));
    return names;
}

} // namespace qiv
