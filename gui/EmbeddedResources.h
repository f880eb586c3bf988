#pragma once

#include <juce_core/juce_core.h>

namespace qo::gui::EmbeddedResources
{

// One file compiled into the plug-in: its resource name, the file it was made
// from, and its bytes.
struct Resource
{
    const char* name = "";
    const char* fileName = "";
    const void* data = nullptr;
    int size = 0;
};

// Every embedded file, in the order the build lists them.
juce::Span<const Resource> list();

// The resource of that name; null data and size 0 for a name not embedded.
Resource find (const char* name);

} // namespace qo::gui::EmbeddedResources
