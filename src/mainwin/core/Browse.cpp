#include "Browse.h"

#include "platform/CodePage.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/KeyIndex.h"
#include "store/State.h"

#include <algorithm>

namespace qiv {

namespace {

bool readK(EntryRecord& entry, int32_t k)
{
    const ProgramState& s = state();
    return ReadEntry(entry, s.CatHeader, k, s.DatFile);
}

// A walk that met an index it could not read stops there: the box has
// named the file, and the list is not at its end.
int32_t indexFailed()
{
    return state().CurEntryNo;
}

int32_t notFound(const char* message, bool beep)
{
    if (beep)
        Beep();
    MsgBox(message);
    return state().CurEntryNo;
}

// A walk under the busy pointer that found nothing: the normal pointer is
// back before the box says so.
int32_t notFound(BusyPointer& busy, const char* message, bool beep)
{
    busy.clear();
    return notFound(message, beep);
}

bool validLink(int32_t k)
{
    return k >= 1 && k <= state().CatHeader.EntryCount;
}

// Follows the sort chain from the shown entry. A chain is walked at most
// EntryCount steps and ends at a link outside the catalogue, so a damaged
// chain cannot hang the program.
int32_t walkChain(EntryRecord& entry, bool forward)
{
    const ProgramState& s = state();
    const int32_t cur = s.CurEntryNo;
    if (!validLink(cur) || !readK(entry, cur))
        return 0;
    int32_t link = forward ? entry.NextRec : entry.PrevRec;
    if (link == cur)
        return 0;
    for (int32_t steps = 0; steps < s.CatHeader.EntryCount; ++steps) {
        const int32_t k = link;
        if (!validLink(k) || !readK(entry, k))
            return 0;
        if (IsSeqMatch(entry))
            return k;
        link = forward ? entry.NextRec : entry.PrevRec;
        if (link == k)
            return 0;
    }
    return 0;
}

// The browse index moves one key forward or back; 0 when there is none.
int32_t indexStep(bool forward)
{
    const int16_t handle = state().IndexHandle;
    return forward ? NdxNext(handle) : NdxPrev(handle);
}

// A key whose entry number lies beyond the entry count is left over from
// entries that are gone (a stale index): the walks pass over it.
bool staleKey(int32_t n)
{
    return n > state().CatHeader.EntryCount;
}

// Puts the browse index back where a step that found nothing started: on
// the shown entry, so that the other direction starts from there and its
// first step moves.
void undoSteps(int moves, bool forward)
{
    for (int i = 0; i < moves; ++i)
        if (indexStep(!forward) <= 0)
            break;
}

// Alpha Search in either direction: the next key whose entry meets the
// criteria, passing over deleted entries, stale keys and the shown entry;
// going forward the end point stops it too.
int32_t alphaSearchStep(EntryRecord& entry, bool forward)
{
    const ProgramState& s = state();
    BusyPointer busy;
    int moves = 0;
    for (;;) {
        const int32_t n = indexStep(forward);
        if (n < 0)
            return indexFailed(); // the index could not be read: its box has said so
        if (n == 0)
            break;
        ++moves;
        if (staleKey(n))
            continue;
        if (!readK(entry, n))
            break;
        const int m = IsIndexMatch(entry);
        if (m == MatchStop)
            break;
        if (m == MatchFound) {
            if (forward && IsBeyondRange(entry))
                break;
            if (n != s.CurEntryNo)
                return n;
        }
    }
    undoSteps(moves, forward);
    return notFound(busy, forward ? "You are at the end." : "You are at the beginning.", true);
}

// Alpha List in either direction: every key in index order, stale ones
// passed over; going forward the list ends at its end point.
int32_t alphaListStep(EntryRecord& entry, bool forward)
{
    int moves = 0;
    for (;;) {
        const int32_t n = indexStep(forward);
        if (n < 0)
            return 0; // the index could not be read: its box has said so
        if (n == 0)
            break;
        ++moves;
        if (staleKey(n))
            continue;
        if (!readK(entry, n) || (forward && IsBeyondRange(entry)))
            break;
        return n;
    }
    undoSteps(moves, forward);
    Beep();
    MsgBox(forward ? "You are at the end." : "You are at the beginning.");
    return 0;
}

} // namespace

int32_t SeqSearchNext(EntryRecord& entry)
{
    const ProgramState& s = state();
    BusyPointer busy;
    if (s.CatSettings.Sorted == 1) {
        if (const int32_t k = walkChain(entry, true))
            return k;
    } else {
        for (int32_t k = s.CurEntryNo + 1; k <= s.CatHeader.EntryCount; ++k) {
            if (readK(entry, k) && IsSeqMatch(entry))
                return k;
        }
    }
    return notFound(busy, "No Match Found", true);
}

int32_t SeqSearchPrev(EntryRecord& entry)
{
    const ProgramState& s = state();
    BusyPointer busy;
    if (s.CatSettings.Sorted == 1) {
        if (const int32_t k = walkChain(entry, false))
            return k;
    } else {
        for (int32_t k = std::min(s.CurEntryNo - 1, s.CatHeader.EntryCount); k >= 1; --k) {
            if (readK(entry, k) && IsSeqMatch(entry))
                return k;
        }
    }
    return notFound(busy, "No Match Found", false);
}

int32_t AlphaSearchNext(EntryRecord& entry)
{
    return alphaSearchStep(entry, true);
}

int32_t AlphaSearchPrev(EntryRecord& entry)
{
    return alphaSearchStep(entry, false);
}

namespace {

bool holdsFindText(const EntryRecord& entry)
{
    const ProgramState& s = state();
    for (int i = 0; i < kFieldCount; ++i)
        if (IsSubstr(s.FindText, entry.Text[static_cast<size_t>(i)], s.CaseSensitive ? -1 : 0) != 0)
            return true;
    return false;
}

} // namespace

int32_t GlobalSearchNext(EntryRecord& entry)
{
    const ProgramState& s = state();
    BusyPointer busy;
    for (int32_t k = s.CurEntryNo + 1; k <= s.CatHeader.EntryCount; ++k) {
        if (readK(entry, k) && holdsFindText(entry))
            return k;
    }
    return notFound(busy, "No matches found.", true);
}

int32_t GlobalSearchPrev(EntryRecord& entry)
{
    const ProgramState& s = state();
    BusyPointer busy;
    for (int32_t k = std::min(s.CurEntryNo - 1, s.CatHeader.EntryCount); k >= 1; --k) {
        if (readK(entry, k) && holdsFindText(entry))
            return k;
    }
    return notFound(busy, "No matches found.", true);
}

int32_t SeqListNext(EntryRecord& entry)
{
    const ProgramState& s = state();
    if (s.CurEntryNo >= s.ListEndRec || s.CurEntryNo >= s.CatHeader.EntryCount)
        return notFound("End of Current List", true);
    readK(entry, s.CurEntryNo + 1);
    return s.CurEntryNo + 1;
}

int32_t SeqListPrev(EntryRecord& entry)
{
    const ProgramState& s = state();
    if (s.CurEntryNo <= s.ListStartRec || s.CurEntryNo <= 1)
        return notFound("Start of Current List", true);
    readK(entry, s.CurEntryNo - 1);
    return s.CurEntryNo - 1;
}

int32_t AlphaListNext(EntryRecord& entry)
{
    return alphaListStep(entry, true);
}

int32_t AlphaListPrev(EntryRecord& entry)
{
    return alphaListStep(entry, false);
}

int32_t DeletedNext(EntryRecord& entry)
{
    const ProgramState& s = state();
    BusyPointer busy;
    for (int32_t k = s.CurEntryNo + 1; k <= s.CatHeader.EntryCount; ++k) {
        if (k % 20 == 0)
            DoEvents();
        if (readK(entry, k) && entry.Status == StatusDeleted)
            return k;
    }
    return notFound(busy, "No More Deleted Records", true);
}

int32_t DeletedPrev(EntryRecord& entry)
{
    const ProgramState& s = state();
    BusyPointer busy;
    for (int32_t k = std::min(s.CurEntryNo - 1, s.CatHeader.EntryCount); k >= 1; --k) {
        if (k % 20 == 0)
            DoEvents();
        if (readK(entry, k) && entry.Status == StatusDeleted)
            return k;
    }
    return notFound(busy, "Start of Current List", true);
}

int32_t BrowseNext(EntryRecord& entry)
{
    ProgramState& s = state();
    switch (s.BrowseMode) {
    case BrowseEdit:
    case BrowseMakeEntries:
        if (s.CurEntryNo + 1 > s.CatHeader.EntryCount) {
            Beep();
            MsgBox("End of List");
            return 0;
        }
        return readK(entry, s.CurEntryNo + 1) ? s.CurEntryNo + 1 : 0;
    case BrowseSeqSearch: return SeqSearchNext(entry);
    case BrowseAlphaSearch: return AlphaSearchNext(entry);
    case BrowseGlobalSearch: return GlobalSearchNext(entry);
    case BrowseSeqList: return SeqListNext(entry);
    case BrowseAlphaList: return AlphaListNext(entry);
    case BrowseFindDeleted: return DeletedNext(entry);
    default: return 0;
    }
}

int32_t BrowsePrevious(EntryRecord& entry)
{
    ProgramState& s = state();
    switch (s.BrowseMode) {
    case BrowseMakeEntries:
    case BrowseEdit:
        if (s.CurEntryNo <= 1) {
            Beep();
            MsgBox("Start of List");
            return 0;
        }
        s.BrowseMode = BrowseEdit;
        return readK(entry, s.CurEntryNo - 1) ? s.CurEntryNo - 1 : 0;
    case BrowseSeqSearch: return SeqSearchPrev(entry);
    case BrowseAlphaSearch: return AlphaSearchPrev(entry);
    case BrowseGlobalSearch: return GlobalSearchPrev(entry);
    case BrowseSeqList: return SeqListPrev(entry);
    case BrowseAlphaList: return AlphaListPrev(entry);
    case BrowseFindDeleted: return DeletedPrev(entry);
    default: return 0;
    }
}

} // namespace qiv
