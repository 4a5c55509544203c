#pragma once
// Finishing or undoing, in a folder, what commands cut short left behind
// (store/SwitchOver.h, store/LinkWalk.h), at every catalogue open, at
// start-up and when the maintenance window lists a folder.
//
// Recovery acts per catalogue, and only on what the program can prove it
// made: the records named after the catalogue (NAME.SWX, NAME.LWK) that are
// ones the program could have written for it, the temporaries such a record
// names, a record's own unfinished copy (NAME.SW$, NAME.LW$) when it is
// empty or a whole record, and an unfinished backup folder that holds the
// backup program's mark. Any other file, whatever its name looks like,
// stays. A catalogue whose lock another copy of the program holds is passed
// over: that copy is working on it. Links are never followed and special
// files never opened; a record that is not an ordinary file, is far larger
// than one could be, cannot be read, is not one the program could have
// written, or disagrees with the files is not applied: it is set aside as
// NAME.SWX.BAD (NAME.LWK.BAD) and reported without quoting anything it
// holds.

#include <string>
#include <vector>

namespace qiv {

// What the recovery of a folder did.
struct FolderRecovery
{
    std::vector<std::string> finished; // "Rename of catalog BOOKS"
    std::vector<std::string> undone; // "Rename of catalog BOOKS": cut short before it changed anything
    std::vector<std::string> setAside; // full sentences
    std::vector<std::string> removed; // temporaries removed (leaf names)
    std::vector<std::string> failures; // full sentences
    // The catalogues whose rename or delete was finished: "BOOKS" -> the new
    // name, or empty when it was deleted.
    std::vector<std::pair<std::string, std::string>> moved;
};

FolderRecovery RecoverFolder(const std::string& dir);

// The files the program writes in its own folder under temporary names
// (QIV.INI.new, .NAME.FMT.part, the dBase III export's QIVnnnnn.$$$) that a
// run killed while writing them left: removed at start-up. Only in the
// program's own folder, where these names are the program's.
void RemoveProgramFolderLeftovers(const std::string& progDir, FolderRecovery& done);

// One message for all of it; empty when there is nothing to say.
std::string recoveryMessage(const FolderRecovery& done);

// RecoverFolder, and the message in one box when there is one.
void RecoverFolderAndSay(const std::string& dir);

// RecoverFolder for each folder (a folder named twice, in any spelling,
// once), and what they all did in one box when there is anything to say.
FolderRecovery RecoverFoldersAndSay(const std::vector<std::string>& dirs, const std::string& progDir = {});

} // namespace qiv
