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
    ClearBusyPointer();
    return state().CurEntryNo;
}

int32_t notFound(const char* message, bool beep)
{
    ClearBusyPointer();
    if (beep)
        Beep();
    MsgBox(message);
    return state().CurEntryNo;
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

} // namespace

int32_t SeqSearchNext(EntryRecord& entry)
{
    const ProgramState& s = state();
    SetBusyPointer();
    if (s.CatSettings.Sorted == 1) {
        if (const int32_t k = walkChain(entry, true)) {
            ClearBusyPointer();
            return k;
        }
    } else {
        for (int32_t k = s.CurEntryNo + 1; k <= s.CatHeader.EntryCount; ++k) {
            if (readK(entry, k) && IsSeqMatch(entry)) {
                ClearBusyPointer();
                return k;
            }
        }
    }
    return notFound("No Match Found", true);
}

int32_t SeqSearchPrev(EntryRecord& entry)
{
    const ProgramState& s = state();
    SetBusyPointer();
    if (s.CatSettings.Sorted == 1) {
        if (const int32_t k = walkChain(entry, false)) {
            ClearBusyPointer();
            return k;
        }
    } else {
        for (int32_t k = std::min(s.CurEntryNo - 1, s.CatHeader.EntryCount); k >= 1; --k) {
            if (readK(entry, k) && IsSeqMatch(entry)) {
                ClearBusyPointer();
                return k;
            }
        }
    }
    return notFound("No Match Found", false);
}

int32_t AlphaSearchNext(EntryRecord& entry)
{
    const ProgramState& s = state();
    SetBusyPointer();
    for (;;) {
        const int32_t n = NdxNext(s.IndexHandle);
        if (n < 0)
            return indexFailed();
        if (n == 0 || !readK(entry, n))
            break;
        const int m = IsIndexMatch(entry);
        if (m == MatchStop)
            break;
        if (m == MatchFound) {
            if (IsBeyondRange(entry))
                break;
            if (n != s.CurEntryNo) {
                ClearBusyPointer();
                return n;
            }
        }
    }
    return notFound("You are at the end.", true);
}

int32_t AlphaSearchPrev(EntryRecord& entry)
{
    const ProgramState& s = state();
    SetBusyPointer();
    for (;;) {
        const int32_t n = NdxPrev(s.IndexHandle);
        if (n < 0)
            return indexFailed();
        if (n == 0 || !readK(entry, n))
            break;
        const int m = IsIndexMatch(entry);
        if (m == MatchStop)
            break;
        if (m == MatchFound && n != s.CurEntryNo) {
            ClearBusyPointer();
            return n;
        }
    }
    return notFound("You are at the beginning.", true);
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
    SetBusyPointer();
    for (int32_t k = s.CurEntryNo + 1; k <= s.CatHeader.EntryCount; ++k) {
        if (readK(entry, k) && holdsFindText(entry)) {
            ClearBusyPointer();
            return k;
        }
    }
    return notFound("No matches found.", true);
}

int32_t GlobalSearchPrev(EntryRecord& entry)
{
    const ProgramState& s = state();
    SetBusyPointer();
    for (int32_t k = std::min(s.CurEntryNo - 1, s.CatHeader.EntryCount); k >= 1; --k) {
        if (readK(entry, k) && holdsFindText(entry)) {
            ClearBusyPointer();
            return k;
        }
    }
    return notFound("No matches found.", true);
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
    const ProgramState& s = state();
    const int32_t n = NdxNext(s.IndexHandle);
    if (n < 0)
        return 0; // the index could not be read: the box has said so
    // The list stops at the first key beyond its end point.
    if (n > 0 && readK(entry, n) && !IsBeyondRange(entry))
        return n;
    Beep();
    MsgBox("You are at the end.");
    return 0;
}

int32_t AlphaListPrev(EntryRecord& entry)
{
    const ProgramState& s = state();
    const int32_t n = NdxPrev(s.IndexHandle);
    if (n < 0)
        return 0; // the index could not be read: the box has said so
    if (n > 0 && readK(entry, n))
        return n;
    Beep();
    MsgBox("You are at the beginning.");
    return 0;
}

int32_t DeletedNext(EntryRecord& entry)
{
    const ProgramState& s = state();
    SetBusyPointer();
    for (int32_t k = s.CurEntryNo + 1; k <= s.CatHeader.EntryCount; ++k) {
        if (k % 20 == 0)
            DoEvents();
        if (readK(entry, k) && entry.Status == StatusDeleted) {
            ClearBusyPointer();
            return k;
        }
    }
    return notFound("No More Deleted Records", true);
}

int32_t DeletedPrev(EntryRecord& entry)
{
    const ProgramState& s = state();
    SetBusyPointer();
    for (int32_t k = std::min(s.CurEntryNo - 1, s.CatHeader.EntryCount); k >= 1; --k) {
        if (k % 20 == 0)
            DoEvents();
        if (readK(entry, k) && entry.Status == StatusDeleted) {
            ClearBusyPointer();
            return k;
        }
    }
    return notFound("Start of Current List", true);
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
