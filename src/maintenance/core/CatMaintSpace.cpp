/*
 * Implements the Reserve Space command. It asks for a count of entries, reads the catalogue's
 * header, checks that the count fits, and asks for confirmation with a size in kilobytes. Then,
 * holding the catalogue's lock, it writes that many blank entries after the last entry of the .DAT
 * file. writeBlankSlots saves the bytes those writes would cover, and the file's length, so that a
 * failed write or sync can be undone. ReserveSpace picks its closing message from whether that
 * undo worked and whether the failure changed anything.
 */
#include "CatMaintSpace.h"

#include "CatMaintFiles.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogLock.h"
#include "store/Prompts.h"
#include "store/SafeOpen.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

namespace qiv {

// Rounds to tenths and leaves out a part that is zero. For example, 12.96 becomes 130 tenths and
// gives "13."; 0.25 gives ".3" because llround rounds 2.5 up; 0.04 gives "."; a negative value is
// treated as 0.
std::string formatKilobytes(float kilobytes)
{
    const double value = std::max(0.0, static_cast<double>(kilobytes));
    const long long tenths = std::llround(value * 10.0);
    const long long whole = tenths / 10;
    const long long decimal = tenths % 10;
    std::string text;
    if (whole > 0)
        text += std::to_string(whole);
    text += '.';
    if (decimal > 0)
        text += static_cast<char>('0' + decimal);
    return text;
}

float reserveKilobytes(int recLen, int count)
{
    // For example, a record length of 512 and a count of 3 give 1.5, shown as "1.5".
    return static_cast<float>(recLen) * static_cast<float>(count) / 1024.0f;
}

std::optional<int> reserveCountOf(const std::string& typed)
{
    // At most four characters, so the result is 0 to 9999. Any sign, space or other non-digit is
    // refused, and an empty string gives 0.
    if (typed.size() > 4)
        return std::nullopt;
    int value = 0;
    for (const char c : typed) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

namespace {

// Writes the blank slots; on a failure puts back the bytes the writes may
// have changed and the file's length (restored says whether that worked).
IoResult writeBlankSlots(int fileNo, const CatalogHeader& header, int count, bool& restored)
{
    restored = true;
    // Entry n starts at n × RecLen, so the first new slot, EntryCount + 1, starts here. For
    // example, 10 entries with a record length of 200 give first 2200, and 5 new slots give end
    // 3200.
    const int64_t first = static_cast<int64_t>(header.EntryCount + 1) * header.RecLen;
    const int64_t end = first + static_cast<int64_t>(count) * header.RecLen;
    const int64_t oldLength = files::length(fileNo);
    std::string kept;
    // Only the bytes already in the file within [first, end) are saved. A file that ends before
    // first needs only truncation to be restored.
    if (oldLength > first) {
        kept.resize(static_cast<size_t>(std::min(oldLength, end) - first));
        if (files::readAt(fileNo, first, kept.data(), kept.size()) < 0)
            return LastFileFailure(fileNo);
    }

    EntryRecord blank;
    blank.Status = StatusBlank;
    for (size_t i = 0; i < blank.Text.size(); ++i)
        blank.Text[i].assign(static_cast<size_t>(std::max<int16_t>(header.FieldLen[i], 0)), ' ');
    IoResult r;
    // Stops at the first failed write.
    for (int n = 1; n <= count && r; ++n)
        r = WriteEntry(blank, header, header.EntryCount + n, fileNo);
    // The sync is part of success, so the slots are on disk before the result reports success.
    if (r && !files::sync(fileNo))
        r = LastFileFailure(fileNo);
    if (r)
        return r;
    if (!kept.empty())
        restored = files::writeAt(fileNo, first, kept.data(), kept.size());
    // Truncation runs even when the write-back failed, and a failure of either one leaves restored
    // false.
    restored = files::truncate(fileNo, oldLength) && restored;
    // A refused write put nothing in the file to take back.
    restored = restored || isWriteRefusal(r.err);
    return r;
}

} // namespace

bool ReserveSpace(const std::string& dir, const std::string& name)
{
    NumberPrompt prompt;
    prompt.caption = "Reserve Space";
    prompt.prompt = "Enter the number of additional entries for which to reserve space.";
    prompt.maxLength = 4;
    const std::optional<std::string> typed = EnterNumber(prompt);
    if (!typed)
        return false;
    const std::optional<int> count = reserveCountOf(*typed);
    if (!count) {
        MsgBox("Enter a number from 0 to " + std::to_string(kMaxReserve) + ".");
        return false;
    }

    const std::string shown = upperAscii(name);
    FieldDefs fields;
    CatalogHeader header;
    if (!ReadCatalogFormat(dir, name, fields, header)) {
        MsgBox("Error loading catalog " + shown);
        return false;
    }
    // The total is computed in 64 bits so that adding the count cannot overflow int before it is
    // compared with kMaxWholeSingle.
    if (header.EntryCount < 0 || !isUsableLayout(header)
        || static_cast<int64_t>(header.EntryCount) + *count > kMaxWholeSingle) {
        MsgBox("Catalog " + shown + " cannot take more entries: its header is damaged or the catalog is full.",
            MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    if (MsgBox(formatKilobytes(reserveKilobytes(header.RecLen, *count)) + " K will be used. Proceed?",
            MsgButtons::YesNo, MsgIcon::Question)
        != AnsYes)
        return false;
    // A count of 0 is confirmed, but nothing is locked or written.
    if (*count == 0)
        return true;
    CatalogLock lock;
    if (const IoResult r = LockCatalog(dir, name, lock); !r) {
        MsgBox(lockFailureText(name, r) + " The catalog was not changed.", MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }

    BusyRun busy;
    const std::string path = onDiskPath(catalogPath(dir, name, ".DAT"));
    // Starts as a "missing" failure so that a .DAT that is not there produces that message.
    IoResult r = IoResult::failed(ENOENT, path);
    bool restored = true;
    // Opened without the "File Error" boxes: the one message says why.
    const int fileNo = catalogFileExists(path) ? OpenQuietly(path, FileBinary) : 0;
    if (fileNo != 0) {
        r = writeBlankSlots(fileNo, header, *count, restored);
        if (!files::close(fileNo))
            r &= closeFailure(files::lastError(), path);
    } else if (catalogFileExists(path)) {
        r = LastSafeOpenFailure();
    }
    busy.end();
    if (!r)
        MsgBox(failureMessage("The space could not be reserved in " + FileTitle(path), r,
                   restored && !r.changed ? "The catalog was not changed."
                                          : "Blank entries may be left after the last entry; they do no harm."),
            MsgButtons::OK, MsgIcon::Exclamation);
    return static_cast<bool>(r);
}

} // namespace qiv
