#include "Replace.h"

#include "EntryWrite.h"
#include "RunHost.h"
#include "TextFinder.h"

#include "platform/CodePage.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/KeyIndex.h"

#include <algorithm>

namespace qiv {

namespace {

void replaceRun(const RunContext& ctx, const ReplaceSettings& r, RunHost& host, bool allFields)
{
    CatalogSession& s = ctx.cat;
    const int32_t count = s.CatHeader.EntryCount;
    const int32_t first = std::max<int32_t>(r.ReplaceStartRec, 1);
    if (first > count) {
        Beep();
        MsgBox("No Matches Found");
        host.eraseScreen();
        return;
    }
    // The write-backs open the key indexes themselves: the browse index of an
    // alphabetical run must not stay open on one of them meanwhile.
    if (ctx.cursor.IndexHandle > -1) {
        static_cast<void>(NdxClose(ctx.cursor.IndexHandle)); // a read-only walk: nothing to lose
        ctx.cursor.IndexHandle = -1;
    }

    BusyRun busy;
    busy.disableWindow([&host](bool enabled) { host.setMainWindowEnabled(enabled); });
    busy.showGauge(
        static_cast<float>(count + 1 - first), allFields ? "Replacing Globally...." : "Replacing ....", true);
    const bool matchCase = s.CaseSensitive;
    // Most fields do not hold the text: they are passed over on a quick look.
    const std::string& findText = ctx.search.FindText;
    const TextFinder finder(findText, matchCase);
    int64_t replaced = 0;
    bool failed = false;
    EntryRecord entry;
    for (int32_t n = first; n <= count; ++n) {
        if (StepProgress())
            break;
        if (!ReadEntry(entry, s.CatHeader, n, s.DatFile)) {
            MsgBox("Entry " + std::to_string(n) + " could not be read. The replace stopped there.", MsgButtons::OK,
                MsgIcon::Exclamation);
            failed = true;
            break;
        }
        EntryRecord changed = entry;
        bool any = false;
        for (int f = 0; f < kFieldCount; ++f) {
            if (!allFields && f != r.ReplaceField)
                continue;
            const int width = s.CatHeader.FieldLen[static_cast<size_t>(f)];
            const std::string& before = entry.Text[static_cast<size_t>(f)];
            if (width <= 0 || !finder.occursIn(before.data(), before.size()))
                continue;
            auto text = ReplaceInField(entry.Text[static_cast<size_t>(f)], findText, r.ReplaceText, matchCase, width);
            if (!text)
                continue;
            changed.Text[static_cast<size_t>(f)] = std::move(*text);
            any = true;
            ++replaced;
        }
        if (any && !ReplaceEntry(s, n, entry, changed)) {
            failed = true;
            break;
        }
    }
    busy.end();
    if (!failed && replaced == 0) {
        Beep();
        MsgBox("No Matches Found");
    }
    host.eraseScreen();
}

} // namespace

std::optional<std::string> ReplaceInField(
    const std::string& text, const std::string& find, const std::string& repl, bool matchCase, int width)
{
    if (find.empty() || width <= 0)
        return std::nullopt;
    // The library sees the text up to its first NUL, trailing blanks aside.
    std::string_view trimmed = rtrim(text);
    trimmed = trimmed.substr(0, trimmed.find('\0'));
    std::string buffer(trimmed);
    buffer.append(kReplaceRoom, '\0');
    const int16_t matchFlag = matchCase ? -1 : 0;
    const int16_t n = ReplaceSubstr(find, repl, buffer, matchFlag);
    std::string result;
    if (n > 0) {
        result = buffer.substr(0, static_cast<size_t>(n));
    } else if (repl.empty() && IsSubstr(find, std::string(trimmed), matchFlag) != 0) {
        // The library answers 0 for a text that would end up empty; every
        // character was part of an occurrence, so the field is emptied.
        result.clear();
    } else {
        return std::nullopt;
    }
    result.resize(static_cast<size_t>(width), ' ');
    return result;
}

void FieldReplace(const RunContext& ctx, const ReplaceSettings& settings, RunHost& host)
{
    replaceRun(ctx, settings, host, false);
}

void GlobalReplace(const RunContext& ctx, const ReplaceSettings& settings, RunHost& host)
{
    replaceRun(ctx, settings, host, true);
}

} // namespace qiv
