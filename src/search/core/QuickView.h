#pragma once
// The quick-view grid's contents and its write-back, free of widgets: one
// row per entry a run hands over, one column per field in use, and each
// edited cell written back into its entry (entries file and key indexes)
// through ReplaceEntry. The window (search/frmQView.h) shows it in a table.
//
// Rows and columns count from 0 here; the window shows the entry numbers
// and the field names as its headers.

#include "reports/core/ReportState.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

class QuickView
{
public:
    // The grid never holds more rows than this.
    static constexpr int kMaxRows = 2000;

    // Lays out the columns for the open catalogue cat (its CatHeader,
    // Fields, CatSettings.QVColWidth); no rows yet. The grid writes its
    // edits into cat, except in a read-only run of program, and adds the
    // sum fields of its rows to totals.
    QuickView(CatalogSession& cat, const ProgramSettings& program, SumTotals& totals);

    // The most rows a run puts in the grid: the catalogue's QVMaxLines,
    // which a damaged setup file may leave below 1 (taken as 2000) or above
    // 2000 (held to 2000).
    static int RowLimit(const CatalogSettings& settings);

    // A run's hit as the next row: its number, its used fields' texts
    // without trailing blanks, and its sum fields added to the totals.
    // False, with nothing added, once the grid holds RowLimit() rows.
    bool AddQuickViewRow(int32_t entryNo, const EntryRecord& entry);
    bool full() const { return rowCount() >= RowLimit(m_cat.CatSettings); }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    // The entry a row shows (QuickViewRecNum).
    int32_t entryNo(int row) const;
    const std::string& text(int row, int col) const;

    // Column col shows field fieldOf(col), at most colLen(col) characters.
    int fieldOf(int col) const;
    int colLen(int col) const;
    // The column's width in characters: the field's width or the
    // catalogue's quick-view column width, whichever is smaller, but never
    // narrower than the field's name without its trailing blanks.
    int widthChars(int col) const;
    // The field's name as stored (14 characters).
    std::string heading(int col) const;

    // False in a read-only run, and for a grid without rows or columns:
    // then no cell can be edited and nothing is ever written.
    bool editable() const;

    // The edited text of a cell written into its entry: the entry read
    // afresh, the column's field made the text padded with blanks or cut to
    // colLen, written back with its keys (ReplaceEntry). Status, links,
    // memo and other fields are kept as read, so a deleted entry stays
    // deleted. When `onlyIfChanged` is set a text equal to the cell's
    // writes nothing. False, after one message, when the write failed (the
    // cell keeps its text); false without a message when nothing could be
    // written (read-only run, no such cell).
    bool writeBack(int row, int col, const std::string& text, bool onlyIfChanged = true);

private:
    struct Column
    {
        int field;
        int len;
        int width;
    };
    struct Row
    {
        int32_t entryNo;
        std::vector<std::string> texts;
    };

    CatalogSession& m_cat;
    const ProgramSettings& m_program;
    SumTotals& m_totals;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

} // namespace qiv
