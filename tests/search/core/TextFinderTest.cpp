// The text finder the runs sweep whole batches with must answer exactly as
// IsSubstr does, with and without case.

#include "search/core/TextFinder.h"

#include "platform/SupportLib.h"
#include "support/ParamNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace qiv {
namespace {

struct FindCase
{
    const char* name;
    std::string pattern;
    std::string text;
    bool matchCase;
    size_t at; // TextFinder::npos: nowhere
};

class TextFinderCases : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(TextFinderCases, FindsTheFirstPlace)
{
    const FindCase& c = GetParam();
    const TextFinder finder(c.pattern, c.matchCase);
    EXPECT_EQ(c.at, finder.find(c.text.data(), c.text.size()));
    EXPECT_EQ(IsSubstr(c.pattern, c.text, c.matchCase ? -1 : 0) != 0, finder.occursIn(c.text.data(), c.text.size()));
}

constexpr size_t kNowhere = TextFinder::npos;

INSTANTIATE_TEST_SUITE_P(Cases, TextFinderCases,
    ::testing::Values(FindCase {"plain", "ROSE", "A RED ROSE", true, 6},
        FindCase {"case_differs_with_case", "rose", "A RED ROSE", true, kNowhere},
        FindCase {"case_ignored", "rose", "A RED ROSE", false, 6},
        FindCase {"accented_letters_fold", "\xe9t\xe9", "L'\xc9T\xc9 BLEU", false, 2},
        FindCase {"s_caron_folds", "\x9a", "\x8a", false, 0},
        FindCase {"y_diaeresis_folds", "\xff", "xx\x9f", false, 2},
        FindCase {"division_sign_does_not_fold", "\xf7", "\xd7", false, kNowhere},
        FindCase {"sharp_s_stays", "\xdf", "SS", false, kNowhere},
        FindCase {"at_the_very_end", "END", std::string(40, '.') + "END", true, 40},
        FindCase {"past_a_long_run", "xy", std::string(100, 'x') + "y", true, 99},
        FindCase {"longer_than_text", "ROSES", "ROSE", true, kNowhere},
        FindCase {"nul_bytes_are_text", std::string("A\0B", 3), std::string("zzA\0B", 5), true, 2},
        FindCase {"one_character", "q", std::string(33, 'a') + "Q", false, 33},
        FindCase {"empty_pattern", "", "abc", true, 0}),
    [](const ::testing::TestParamInfo<FindCase>& row) { return test::rowName(row.index, {row.param.name}); });

// Random texts over a small alphabet (so that near misses abound), with
// patterns cut from them and changed: the finder and IsSubstr agree at
// every start position.
TEST(TextFinder, AgreesWithIsSubstrOnRandomTexts)
{
    const std::string alphabet = "aAbB \xe9\xc9\x9a\x8a\xff\x9f\xf7\xd7";
    std::mt19937 rng(12345);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 200, ' ');
        for (char& c : text)
            c = alphabet[pick(rng)];
        std::string pattern;
        if (!text.empty() && rng() % 2) {
            const size_t from = rng() % text.size();
            pattern = text.substr(from, 1 + rng() % 5);
        } else {
            pattern.resize(1 + rng() % 4);
            for (char& c : pattern)
                c = alphabet[pick(rng)];
        }
        for (const bool matchCase : {true, false}) {
            const TextFinder finder(pattern, matchCase);
            const int16_t flag = matchCase ? -1 : 0;
            const size_t from = text.empty() ? 0 : rng() % text.size();
            const size_t at = finder.find(text.data(), text.size(), from);
            const bool expected = IsSubstr(pattern, text.substr(from), flag) != 0;
            ASSERT_EQ(expected, at != TextFinder::npos) << "round " << round;
            if (at != TextFinder::npos) {
                // It is the first place: nothing earlier from `from` on.
                ASSERT_NE(0, IsSubstr(pattern, text.substr(at, pattern.size()), flag));
                ASSERT_EQ(
                    0, at == from ? 0 : IsSubstr(pattern, text.substr(from, at - from + pattern.size() - 1), flag))
                    << "round " << round;
            }
        }
    }
}

// One field of every slot: findInSlots answers the first slot whose field
// holds the text wholly, as a find in each field alone does, for fields at
// the start, middle and end of slots, wider and narrower than one wide step,
// and for texts longer than the field.
TEST(TextFinder, FindInSlotsAgreesWithAFindInEachField)
{
    const std::string alphabet = "aAbB \xe9\xc9";
    std::mt19937 rng(4242);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 400; ++round) {
        const size_t stride = 17 + rng() % 100;
        const size_t width = rng() % std::min<size_t>(stride, 65);
        const size_t offset = rng() % (stride - width + 1);
        const size_t count = 1 + rng() % 40;
        std::string pattern(1 + rng() % (round % 10 == 0 ? 40 : 4), ' ');
        for (char& c : pattern)
            c = alphabet[pick(rng)];
        // Mostly bytes the text does not hold, a few that it may, and the
        // text itself put in twice at any place (across a field's edge, too).
        std::string bytes(count * stride, 'x');
        for (char& c : bytes)
            if (rng() % 10 == 0)
                c = alphabet[pick(rng)];
        for (int copies = 0; copies < 2 && pattern.size() <= bytes.size(); ++copies)
            bytes.replace(rng() % (bytes.size() - pattern.size() + 1), pattern.size(), pattern);
        for (const bool matchCase : {true, false}) {
            const TextFinder finder(pattern, matchCase);
            const size_t from = rng() % (count + 1);
            size_t expected = count;
            for (size_t k = from; k < count && expected == count; ++k)
                if (IsSubstr(pattern, bytes.substr(k * stride + offset, width), matchCase ? -1 : 0) != 0)
                    expected = k;
            ASSERT_EQ(expected, finder.findInSlots(bytes.data(), count, stride, offset, width, from))
                << "round " << round;
        }
    }
}

} // namespace
} // namespace qiv
