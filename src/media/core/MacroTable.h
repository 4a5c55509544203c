#pragma once
// The Alt-key macros of the open catalogue: each slot's text in its stored
// form (empty = none), and the slot of Alt+digit (0 to 9) and Alt+letter
// (A = 0 to Z = 25), -1 for a key without one.

#include <array>
#include <cstdint>
#include <string>

namespace qiv {

// 30 slots, of which the first 29 belong to keys.
constexpr int kMacroSlots = 30;

// A key table with no key bound: -1 in every place.
template <size_t N> constexpr std::array<int16_t, N> unboundMacroKeys()
{
    std::array<int16_t, N> t {};
    t.fill(-1);
    return t;
}

struct MacroTable
{
    std::array<std::string, kMacroSlots> MacroText;
    // Filled by InitMacroKeys.
    std::array<int16_t, 10> MacroDigitSlot = unboundMacroKeys<10>();
    std::array<int16_t, 26> MacroLetterSlot = unboundMacroKeys<26>();
};

} // namespace qiv
