/*
 * Turns a catalogue's stored report options into values printing can use. A page length outside 4
 * to 500 becomes 60, and the other options are clamped or tested against one value.
 */
#include "ReportState.h"

#include <algorithm>

namespace qiv {

PageOptions currentPageOptions(const CatalogSettings& s)
{
    PageOptions o;
    o.pageLength = s.PageLength >= 4 && s.PageLength <= 500 ? s.PageLength : 60;
    o.topMargin = std::clamp<int>(s.TopMargin, 0, o.pageLength);
    o.colHeadings = s.ColHeadings == 1;
    o.dashedLine = s.DashedLine;
    o.lockTopLine = std::clamp<int>(s.LockTopLine, 0, 2);
    o.pageNumbers = s.PageNumbers == 2;
    return o;
}

} // namespace qiv
