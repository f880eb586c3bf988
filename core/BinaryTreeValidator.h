#pragma once

#include <cstddef>

namespace qo::core
{

// juce::ValueTree::readFromStream trusts the counts inside the data: a damaged
// count makes it loop for billions of steps or reserve gigabytes, and data cut
// short still comes back as a smaller, valid-looking tree. This walks the same
// encoding first, so only complete, well-formed trees are ever parsed.
struct BinaryTreeValidator final
{
    // True when the bytes begin with one tree in the encoding
    // juce::ValueTree::writeToStream produces, with every declared property,
    // value and child present. Bytes after the tree are allowed, as the
    // framework's reader ignores them too.
    static bool isComplete (const void* data, size_t size);
};

} // namespace qo::core
