#include "Browse.h"

#include "platform/CodePage.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/KeyIndex.h"

#include <algorithm>

namespace qiv {

namespace {

bool readK(const BrowseContext& ctx, EntryRecord& entry, int32_t k)
{
    return ReadEntry(entry, ctx.cat.CatHeader, k, ctx.cat.DatFile);
}

// A walk that met an index it could not read stops there: the box has
// named the file, and the list is not at its end.
int32_t indexFailed(const BrowseContext& ctx)
{
    return ctx.cursor.CurEntryNo;
}

int32_t notFound(const BrowseContext& ctx, const char* message, bool beep)
{
    if (beep)
        Beep();
    MsgBox(message);
    return ctx.cursor.CurEntryNo;
}

// A walk under the busy pointer that found nothing: the normal pointer is
// back before the box says so.
int32_t notFound(const BrowseContext& ctx, BusyRun& busy, const char* message, bool beep)
{
    busy.end();
    return notFound(ctx, message, beep);
}

bool validLink(const BrowseContext& ctx, int32_t k)
{
    return k >= 1 && k <= ctx.cat.CatHeader.EntryCount;
}

// Follows the sort chain from the shown entry. A chain is walked at most
// EntryCount steps and ends at a link outside the catalogue, so a damaged
// chain cannot hang the program.
int32_t walkChain(const BrowseContext& ctx, EntryRecord& entry, bool forward)
{
    const int32_t cur = ctx.cursor.CurEntryNo;
    if (!validLink(ctx, cur) || !readK(ctx, entry, cur))
        return 0;
    int32_t link = forward ? entry.NextRec : entry.PrevRec;
    if (link == cur)
        return 0;
    for (int32_t steps = 0; steps < ctx.cat.CatHeader.EntryCount; ++steps) {
        const int32_t k = link;
        if (!validLink(ctx, k) || !readK(ctx, entry, k))
            return 0;
        if (IsSeqMatch(ctx.search, entry))
            return k;
        link = forward ? entry.NextRec : entry.PrevRec;
        if (link == k)
            return 0;
    }
    return 0;
}

// The browse index moves one key forward or back; 0 when there is none.
int32_t indexStep(const BrowseContext& ctx, bool forward)
{
    const int16_t handle = ctx.cursor.IndexHandle;
    return forward ? NdxNext(handle) : NdxPrev(handle);
}

// A key whose entry number lies beyond the entry count is left over from
// entries that are gone (a stale index): the walks pass over it.
bool staleKey(const BrowseContext& ctx, int32_t n)
{
    return n > ctx.cat.CatHeader.EntryCount;
}

// Puts the browse index back where a step that found nothing started: on
// the shown entry, so that the other direction starts from there and its
// first step moves.
void undoSteps(const BrowseContext& ctx, int moves, bool forward)
{
    for (int i = 0; i < moves; ++i)
        if (indexStep(ctx, !forward) <= 0)
            break;
}

// Alpha Search in either direction: the next key whose entry meets the
// criteria, passing over deleted entries, stale keys and the shown entry;
// going forward the end point stops it too.
int32_t alphaSearchStep(const BrowseContext& ctx, EntryRecord& entry, bool forward)
{
    BusyRun busy;
    int moves = 0;
    for (;;) {
        const int32_t n = indexStep(ctx, forward);
        if (n < 0)
            return indexFailed(ctx); // the index could not be read: its box has said so
        if (n == 0)
            break;
        ++moves;
        if (staleKey(ctx, n))
            continue;
        if (!readK(ctx, entry, n))
            break;
        const int m = IsIndexMatch(ctx.search, ctx.cursor.KeyField, entry);
        if (m == MatchStop)
            break;
        if (m == MatchFound) {
            if (forward && IsBeyondRange(ctx.search, entry))
                break;
            if (n != ctx.cursor.CurEntryNo)
                return n;
        }
    }
    undoSteps(ctx, moves, forward);
    return notFound(ctx, busy, forward ? "You are at the end." : "You are at the beginning.", true);
}

// Alpha List in either direction: every key in index order, stale ones
// passed over; going forward the list ends at its end point.
int32_t alphaListStep(const BrowseContext& ctx, EntryRecord& entry, bool forward)
{
    int moves = 0;
    for (;;) {
        const int32_t n = indexStep(ctx, forward);
        if (n < 0)
            return 0; // the index could not be read: its box has said so
        if (n == 0)
            break;
        ++moves;
        if (staleKey(ctx, n))
            continue;
        if (!readK(ctx, entry, n) || (forward && IsBeyondRange(ctx.search, entry)))
            break;
        return n;
    }
    undoSteps(ctx, moves, forward);
    Beep();
    MsgBox(forward ? "You are at the end." : "You are at the beginning.");
    return 0;
}

} // namespace

int32_t SeqSearchNext(const BrowseContext& ctx, EntryRecord& entry)
{
    BusyRun busy;
    if (ctx.cat.CatSettings.Sorted == 1) {
        if (const int32_t k = walkChain(ctx, entry, true))
            return k;
    } else {
        for (int32_t k = ctx.cursor.CurEntryNo + 1; k <= ctx.cat.CatHeader.EntryCount; ++k) {
            if (readK(ctx, entry, k) && IsSeqMatch(ctx.search, entry))
                return k;
        }
    }
    return notFound(ctx, busy, "No Match Found", true);
}

int32_t SeqSearchPrev(const BrowseContext& ctx, EntryRecord& entry)
{
    BusyRun busy;
    if (ctx.cat.CatSettings.Sorted == 1) {
        if (const int32_t k = walkChain(ctx, entry, false))
            return k;
    } else {
        for (int32_t k = std::min(ctx.cursor.CurEntryNo - 1, ctx.cat.CatHeader.EntryCount); k >= 1; --k) {
            if (readK(ctx, entry, k) && IsSeqMatch(ctx.search, entry))
                return k;
        }
    }
    return notFound(ctx, busy, "No Match Found", false);
}

int32_t AlphaSearchNext(const BrowseContext& ctx, EntryRecord& entry)
{
    return alphaSearchStep(ctx, entry, true);
}

int32_t AlphaSearchPrev(const BrowseContext& ctx, EntryRecord& entry)
{
    return alphaSearchStep(ctx, entry, false);
}

namespace {

bool holdsFindText(const BrowseContext& ctx, const EntryRecord& entry)
{
    for (int i = 0; i < kFieldCount; ++i)
        if (IsSubstr(ctx.search.FindText, entry.Text[static_cast<size_t>(i)], ctx.cat.CaseSensitive ? -1 : 0) != 0)
            return true;
    return false;
}

} // namespace

int32_t GlobalSearchNext(const BrowseContext& ctx, EntryRecord& entry)
{
    BusyRun busy;
    for (int32_t k = ctx.cursor.CurEntryNo + 1; k <= ctx.cat.CatHeader.EntryCount; ++k) {
        if (readK(ctx, entry, k) && holdsFindText(ctx, entry))
            return k;
    }
    return notFound(ctx, busy, "No matches found.", true);
}

int32_t GlobalSearchPrev(const BrowseContext& ctx, EntryRecord& entry)
{
    BusyRun busy;
    for (int32_t k = std::min(ctx.cursor.CurEntryNo - 1, ctx.cat.CatHeader.EntryCount); k >= 1; --k) {
        if (readK(ctx, entry, k) && holdsFindText(ctx, entry))
            return k;
    }
    return notFound(ctx, busy, "No matches found.", true);
}

int32_t SeqListNext(const BrowseContext& ctx, EntryRecord& entry)
{
    const int32_t cur = ctx.cursor.CurEntryNo;
    if (cur >= ctx.search.ListEndRec || cur >= ctx.cat.CatHeader.EntryCount)
        return notFound(ctx, "End of Current List", true);
    readK(ctx, entry, cur + 1);
    return cur + 1;
}

int32_t SeqListPrev(const BrowseContext& ctx, EntryRecord& entry)
{
    const int32_t cur = ctx.cursor.CurEntryNo;
    if (cur <= ctx.search.ListStartRec || cur <= 1)
        return notFound(ctx, "Start of Current List", true);
    readK(ctx, entry, cur - 1);
    return cur - 1;
}

int32_t AlphaListNext(const BrowseContext& ctx, EntryRecord& entry)
{
    return alphaListStep(ctx, entry, true);
}

int32_t AlphaListPrev(const BrowseContext& ctx, EntryRecord& entry)
{
    return alphaListStep(ctx, entry, false);
}

int32_t DeletedNext(const BrowseContext& ctx, EntryRecord& entry)
{
    BusyRun busy;
    busy.disableWindow(ctx.setWindowEnabled);
    for (int32_t k = ctx.cursor.CurEntryNo + 1; k <= ctx.cat.CatHeader.EntryCount; ++k) {
        if (k % 20 == 0)
            DoEvents();
        if (readK(ctx, entry, k) && entry.Status == StatusDeleted)
            return k;
    }
    return notFound(ctx, busy, "No More Deleted Records", true);
}

int32_t DeletedPrev(const BrowseContext& ctx, EntryRecord& entry)
{
    BusyRun busy;
    busy.disableWindow(ctx.setWindowEnabled);
    for (int32_t k = std::min(ctx.cursor.CurEntryNo - 1, ctx.cat.CatHeader.EntryCount); k >= 1; --k) {
        if (k % 20 == 0)
            DoEvents();
        if (readK(ctx, entry, k) && entry.Status == StatusDeleted)
            return k;
    }
    return notFound(ctx, busy, "Start of Current List", true);
}

int32_t BrowseNext(const BrowseContext& ctx, EntryRecord& entry)
{
    const int32_t cur = ctx.cursor.CurEntryNo;
    switch (ctx.cursor.BrowseMode) {
    case BrowseEdit:
    case BrowseMakeEntries:
        if (cur + 1 > ctx.cat.CatHeader.EntryCount) {
            Beep();
            MsgBox("End of List");
            return 0;
        }
        return readK(ctx, entry, cur + 1) ? cur + 1 : 0;
    case BrowseSeqSearch: return SeqSearchNext(ctx, entry);
    case BrowseAlphaSearch: return AlphaSearchNext(ctx, entry);
    case BrowseGlobalSearch: return GlobalSearchNext(ctx, entry);
    case BrowseSeqList: return SeqListNext(ctx, entry);
    case BrowseAlphaList: return AlphaListNext(ctx, entry);
    case BrowseFindDeleted: return DeletedNext(ctx, entry);
    default: return 0;
    }
}

int32_t BrowsePrevious(const BrowseContext& ctx, EntryRecord& entry)
{
    const int32_t cur = ctx.cursor.CurEntryNo;
    switch (ctx.cursor.BrowseMode) {
    case BrowseMakeEntries:
    case BrowseEdit:
        if (cur <= 1) {
            Beep();
            MsgBox("Start of List");
            return 0;
        }
        ctx.cursor.BrowseMode = BrowseEdit;
        return readK(ctx, entry, cur - 1) ? cur - 1 : 0;
    case BrowseSeqSearch: return SeqSearchPrev(ctx, entry);
    case BrowseAlphaSearch: return AlphaSearchPrev(ctx, entry);
    case BrowseGlobalSearch: return GlobalSearchPrev(ctx, entry);
    case BrowseSeqList: return SeqListPrev(ctx, entry);
    case BrowseAlphaList: return AlphaListPrev(ctx, entry);
    case BrowseFindDeleted: return DeletedPrev(ctx, entry);
    default: return 0;
    }
}

} // namespace qiv
