#include "Panels.h"

namespace qiv {

namespace {

constexpr std::array<PanelDef, kPanelCount> kPanels {{
    {Panel::Entry, "panelEntry", 1500},
    {Panel::CatName, "panelCatName", 0},
    {Panel::Deleted, "panelDeleted", 1200},
    {Panel::Sorted, "panelSorted", 1300},
    {Panel::RptDest, "panelRptDest", 1600},
    {Panel::PrintJob, "panelPrintJob", 1300},
    {Panel::SearchMode, "panelSearchMode", 0},
}};

// The table is indexed by the enum: a row out of place or a name given
// twice stops the build.
constexpr bool tableIsConsistent()
{
    for (std::size_t i = 0; i < kPanelCount; ++i) {
        if (indexOf(kPanels[i].panel) != i || kPanels[i].objectName.empty() || kPanels[i].widthTw < 0)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kPanels[j].objectName == kPanels[i].objectName)
                return false;
    }
    return true;
}
static_assert(tableIsConsistent());

} // namespace

const std::array<PanelDef, kPanelCount>& panelTable()
{
    return kPanels;
}

const PanelDef& panelDef(Panel p)
{
    return kPanels[indexOf(p)];
}

std::string_view objectNameOf(Panel p)
{
    return panelDef(p).objectName;
}

} // namespace qiv
