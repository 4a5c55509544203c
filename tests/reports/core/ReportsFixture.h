#pragma once
// What the reports' core tests share: a program directory of their own, a
// scripted user interface, report state and program pieces of their own, a
// recording printer, and a catalogue opened the way the program opens one.

#include "reports/core/ReportDevice.h"
#include "reports/core/ReportFormat.h"
#include "reports/core/ReportState.h"

#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qiv {

// Readable formats in failure messages: each placed item and the options.
inline void PrintTo(const ReportFormat& f, std::ostream* os)
{
    *os << "lines " << f.lines() << ", titles " << f.Options.Width << ",";
    for (size_t i = 0; i < f.Fields.size(); ++i) {
        const ReportField& r = f.Fields[i];
        *os << " [" << i << ": w" << r.Width << " r" << r.Row << " c" << r.Col << " l" << r.Lines << "]";
    }
}

} // namespace qiv

namespace qiv::test {

class ReportsTest : public ::testing::Test
{
public:
    // A format placing the given items {item, width, row, col}; every item
    // carries the lines per entry.
    static ReportFormat format(int lines, std::initializer_list<std::array<int, 4>> items, bool titles = false)
    {
        ReportFormat f;
        for (ReportField& r : f.Fields)
            r.Lines = static_cast<int16_t>(lines);
        for (const auto& [item, width, row, col] : items) {
            ReportField& r = f.Fields[static_cast<size_t>(item)];
            r.Width = static_cast<int16_t>(width);
            r.Row = static_cast<int16_t>(row);
            r.Col = static_cast<int16_t>(col);
        }
        f.Options.Width = titles ? 1 : 0;
        return f;
    }

protected:
    // The catalogue has a report format selected (LIST), as printing needs.
    ReportsTest()
    {
        setProgramDir(s.program, s.catalog, dir.path());
        s.catalog.CurReportName = "LIST";
        reports.Output.Printer = &printer;
    }

    // Writes the catalogue and opens it as the current one.
    void open(CatalogFixture& cat, const std::vector<EntryRecord>& entries = {})
    {
        ASSERT_TRUE(cat.write(entries, s.catalog));
        const int fileNo = OpenCatalog(s.catalog, dir.path(), cat.name);
        ASSERT_NE(0, fileNo);
        s.catalog.DatFile = fileNo;
        s.catalog.CatName = cat.name;
    }

    TempProgramDir dir;
    ScriptedUi ui;
    LineRecorder printer;
    TestState s;
    ReportState reports; // printing on printer
};

} // namespace qiv::test
