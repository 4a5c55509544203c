#pragma once
// Small records for tests: a search criterion, and an entry given as
// (field, text) pairs.

#include "store/Records.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace qiv::test {

inline SearchCriterion crit(int field, const std::string& text)
{
    return SearchCriterion {static_cast<int16_t>(field), text};
}

inline EntryRecord entryOf(std::initializer_list<std::pair<int, std::string>> texts, int32_t status = StatusActive)
{
    EntryRecord e;
    e.Status = status;
    for (const auto& [f, t] : texts)
        e.Text[static_cast<size_t>(f)] = t;
    return e;
}

} // namespace qiv::test
