/*
 * Matches a typed preset name in two independent passes: a strict one that yields a single name or
 * nothing, and a ranking that orders the list by edit distance. The ranking suits suggestions,
 * since it returns names however far off they are.
 */
#include "PresetLookup.h"

#include <vector>

namespace qo::plugins::quellor
{

namespace
{
    int editDistance (const juce::String& a, const juce::String& b)
    {
        const auto x = a.toLowerCase(), y = b.toLowerCase();
        const auto n = static_cast<std::size_t> (y.length());
        std::vector<int> row (n + 1);
        for (std::size_t j = 0; j <= n; ++j)
            row[j] = static_cast<int> (j);

        for (int i = 1; i <= x.length(); ++i)
        {
            // One row is reused, so the upper-left cell is saved before it is overwritten. "drums"
            // against "drum" ends at 1, for the one deletion.
            auto diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= n; ++j)
            {
                const auto above = row[j];
                const auto same = x[i - 1] == y[static_cast<int> (j) - 1];
                row[j] = juce::jmin (above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1));
                diagonal = above;
            }
        }
        return row[n];
    }
} // namespace

juce::String PresetLookup::find (const juce::StringArray& names, const juce::String& wanted)
{
    if (names.contains (wanted))
        return wanted;

    // Names that differ only in case make the request ambiguous: with "Soft" and "SOFT", asking
    // for "soft" gives an empty string.
    juce::StringArray matches;
    for (const auto& name : names)
        if (name.equalsIgnoreCase (wanted))
            matches.add (name);
    return matches.size() == 1 ? matches[0] : juce::String();
}

juce::StringArray PresetLookup::nearest (const juce::StringArray& names, const juce::String& wanted, int count)
{
    std::vector<std::pair<int, juce::String>> ranked;
    for (const auto& name : names)
        ranked.emplace_back (editDistance (name, wanted), name);
    // A stable sort keeps equally distant names in list order.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray result;
    for (std::size_t i = 0; i < ranked.size() && result.size() < count; ++i)
        result.add (ranked[i].second);
    return result;
}

} // namespace qo::plugins::quellor
