#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A parent that counts the repaints its child asks for, and keeps their
// areas, without painting: a component hands every invalidation to its
// cached image first.
class RepaintCounter final : public juce::Component
{
public:
    explicit RepaintCounter (juce::Component& child)
    {
        addAndMakeVisible (child);
        setSize (child.getRight(), child.getBottom());
        setVisible (true);
        setCachedComponentImage (new Counter (count, areas));
        count = 0;
        areas.clear();
    }

    int count = 0;
    juce::RectangleList<int> areas; // in this parent's coordinates

private:
    struct Counter final : juce::CachedComponentImage
    {
        Counter (int& countToRaise, juce::RectangleList<int>& areasToGrow)
            : invalidations (countToRaise), areas (areasToGrow)
        {
        }
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++invalidations, false; }
        bool invalidate (const juce::Rectangle<int>& area) override { return areas.add (area), ++invalidations, false; }
        void releaseResources() override {}
        int& invalidations;
        juce::RectangleList<int>& areas;
    };
};
