#pragma once
// What the search and list dialogs were last given: their criteria, the
// text of Global Search, and the range of a list by number. Next and
// Previous go on with them.

#include "store/Records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

struct SearchSettings
{
    std::vector<SearchCriterion> SearchCriteria;
    std::vector<SearchCriterion> AlphaStartCriteria;
    std::vector<SearchCriterion> AlphaEndCriteria;
    int CriteriaKind = 0; // list frmCriteria edits: 0 starting point, 1 ending point
    std::string FindText;
    int32_t ListStartRec = 0;
    int32_t ListEndRec = 0;
};

} // namespace qiv
