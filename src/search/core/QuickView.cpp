#include "QuickView.h"

#include "EntryWrite.h"

#include "platform/CodePage.h"
#include "platform/UserInterface.h"
#include "reports/core/Totals.h"
#include "store/CatalogFiles.h"

#include <algorithm>

namespace qiv {

QuickView::QuickView(CatalogSession& cat, const ProgramSettings& program, SumTotals& totals)
    : m_cat(cat)
    , m_program(program)
    , m_totals(totals)
{
    const CatalogSession& s = m_cat;
    const int limit = std::clamp<int>(s.CatSettings.QVColWidth, 3, kMaxFieldWidth);
    for (int i = 0; i < kFieldCount; ++i) {
        const int len = s.CatHeader.FieldLen[static_cast<size_t>(i)];
        if (len <= 0)
            continue;
        const auto nameLen = static_cast<int>(rtrim(s.Fields[static_cast<size_t>(i)].Name).size());
        m_columns.push_back(Column {i, len, std::max(std::min(len, limit), nameLen)});
    }
}

int QuickView::RowLimit(const CatalogSettings& settings)
{
    const int lines = settings.QVMaxLines;
    return lines < 1 || lines > kMaxRows ? kMaxRows : lines;
}

bool QuickView::AddQuickViewRow(int32_t entryNo, const EntryRecord& entry)
{
    if (full())
        return false;
    Row row {entryNo, {}};
    row.texts.reserve(m_columns.size());
    for (const Column& c : m_columns)
        row.texts.emplace_back(rtrim(entry.Text[static_cast<size_t>(c.field)]));
    m_rows.push_back(std::move(row));
    AddToTotals(m_totals, m_cat.Fields, entry);
    return true;
}

int32_t QuickView::entryNo(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].entryNo : 0;
}

const std::string& QuickView::text(int row, int col) const
{
    static const std::string none;
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return none;
    return m_rows[static_cast<size_t>(row)].texts[static_cast<size_t>(col)];
}

int QuickView::fieldOf(int col) const
{
    return col >= 0 && col < columnCount() ? m_columns[static_cast<size_t>(col)].field : -1;
}

int QuickView::colLen(int col) const
{
    return col >= 0 && col < columnCount() ? m_columns[static_cast<size_t>(col)].len : 0;
}

int QuickView::widthChars(int col) const
{
    return col >= 0 && col < columnCount() ? m_columns[static_cast<size_t>(col)].width : 0;
}

std::string QuickView::heading(int col) const
{
    const int f = fieldOf(col);
    return f < 0 ? std::string() : m_cat.Fields[static_cast<size_t>(f)].Name;
}

bool QuickView::editable() const
{
    return !isReadOnlyRun(m_program) && rowCount() > 0 && columnCount() > 0;
}

bool QuickView::writeBack(int row, int col, const std::string& text, bool onlyIfChanged)
{
    if (!editable() || row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return false;
    std::string& cell = m_rows[static_cast<size_t>(row)].texts[static_cast<size_t>(col)];
    if (onlyIfChanged && text == cell)
        return false;

    const int32_t n = entryNo(row);
    EntryRecord before;
    if (!ReadEntry(before, m_cat.CatHeader, n, m_cat.DatFile)) {
        MsgBox("Entry " + std::to_string(n) + " could not be read. Nothing was changed.", MsgButtons::OK,
            MsgIcon::Exclamation);
        return false;
    }
    EntryRecord after = before;
    std::string value = text;
    value.resize(static_cast<size_t>(colLen(col)), ' ');
    after.Text[static_cast<size_t>(fieldOf(col))] = std::move(value);
    if (!ReplaceEntry(m_cat, n, before, after))
        return false;
    cell = text.substr(0, static_cast<size_t>(colLen(col)));
    return true;
}

} // namespace qiv
