/*
 * Gathers the embedded resources into a table on first use and finds them there by exact name.
 */
#include "EmbeddedResources.h"

#include "QoResources.h"

#include <vector>

namespace qo::gui::EmbeddedResources
{

juce::Span<const Resource> list()
{
    // Static because the returned span only points into it, so the table must outlive every
    // caller's use.
    static const auto table = []
    {
        std::vector<Resource> resources;

        for (int i = 0; i < QoResources::namedResourceListSize; ++i)
        {
            Resource r;
            r.name = QoResources::namedResourceList[i];
            r.fileName = QoResources::originalFilenames[i];
            r.data = QoResources::getNamedResource (r.name, r.size);
            resources.push_back (r);
        }

        return resources;
    }();

    return { table.data(), table.size() };
}

// The name must not be null, since strcmp reads it.
Resource find (const char* name)
{
    for (const auto& resource : list())
        if (std::strcmp (resource.name, name) == 0)
            return resource;

    return {};
}

} // namespace qo::gui::EmbeddedResources
