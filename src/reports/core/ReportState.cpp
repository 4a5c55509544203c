#include "ReportState.h"

#include "store/State.h"

#include <algorithm>

namespace qiv {

namespace {
ReportState g_reports;
}

ReportState& reportState()
{
    return g_reports;
}

void resetReportState()
{
    g_reports = ReportState {};
}

PageOptions currentPageOptions()
{
    const CatalogSettings& s = state().CatSettings;
    PageOptions o;
    o.pageLength = s.PageLength >= 4 && s.PageLength <= 500 ? s.PageLength : 60;
    o.topMargin = std::clamp<int>(s.TopMargin, 0, o.pageLength);
    o.colHeadings = s.ColHeadings == 1;
    o.dashedLine = s.DashedLine;
    o.lockTopLine = std::clamp<int>(s.LockTopLine, 0, 2);
    o.pageNumbers = s.PageNumbers == 2;
    return o;
}

std::string reportDestPanelText(int dest)
{
    static const char* const texts[] = {"MAIN WINDOW", "PRINTER", "QUICK VIEW", "ASCII FILE", "DBASE III"};
    return dest >= 0 && dest <= 4 ? texts[dest] : std::string();
}

} // namespace qiv
