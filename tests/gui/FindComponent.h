#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qo::test
{

// The first component of this type below parent, depth first in child order;
// null when there is none.
template <typename Type>
Type* findDescendant (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

        if (auto* found = findDescendant<Type> (*child))
            return found;
    }

    return nullptr;
}

} // namespace qo::test
