#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A parent that counts the repaints its child asks for, without painting:
// a component hands every invalidation to its cached image first.
class RepaintCounter final : public juce::Component
{
public:
    explicit RepaintCounter (juce::Component& child)
    {
        addAndMakeVisible (child);
        setSize (child.getRight(), child.getBottom());
        setVisible (true);
        setCachedComponentImage (new Counter (count));
        count = 0;
    }

    int count = 0;

private:
    struct Counter final : juce::CachedComponentImage
    {
        explicit Counter (int& countToRaise)
            : invalidations (countToRaise)
        {
        }
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++invalidations, false; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++invalidations, false; }
        void releaseResources() override {}
        int& invalidations;
    };
};
