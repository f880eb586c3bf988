#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace qo::gallery
{

// One page of pictures: a grid of widgets, each under its caption, painted at
// pixel scales 1 and 2 at the moment it is added.
class Sheet
{
public:
    Sheet (juce::String title, int columns);

    void add (const juce::String& caption, juce::Component& component);

    // Writes <title>@1x.png and <title>@2x.png into the folder.
    void write (const juce::File& folder) const;

    static constexpr std::array<float, 2> scales { 1.0f, 2.0f };

private:
    struct Cell
    {
        juce::String caption;
        int width, height;
        std::array<juce::Image, scales.size()> pictures;
    };

    juce::Image compose (size_t scaleIndex) const;

    juce::String title;
    int columns;
    std::vector<Cell> cells;
};

} // namespace qo::gallery
