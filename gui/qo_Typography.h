#pragma once

#include "EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

namespace qo::gui
{

// The interface's two embedded typefaces, shared by every editor of the
// process. Building it parses font files, so it must stay rare: reach it only
// through juce::SharedResourcePointer, and keep a holder alive while an
// editor (or its processor) lives.
struct TypefaceCache
{
    TypefaceCache();

    juce::Typeface::Ptr display; // captions, section labels, buttons, bar texts
    juce::Typeface::Ptr body;    // values, editable text, tooltips, scale text
};

// The first embedded ".ttf" whose file name contains the preferred family,
// else one containing familyHint; null when neither is embedded.
juce::Typeface::Ptr loadEmbeddedTypeface (const char* familyHint);

// The same search over any table of resources.
juce::Typeface::Ptr loadTypeface (juce::Span<const EmbeddedResources::Resource> resources, const char* familyHint);

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height);
juce::Font displayFont (float height);
juce::Font bodyFont (float height);

} // namespace qo::gui
