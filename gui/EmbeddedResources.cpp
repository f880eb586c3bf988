#include "EmbeddedResources.h"

#include "QuellorResources.h"

#include <vector>

namespace qo::gui::EmbeddedResources
{

juce::Span<const Resource> list()
{
    static const auto table = []
    {
        std::vector<Resource> resources;

        for (int i = 0; i < QuellorResources::namedResourceListSize; ++i)
        {
            Resource r;
            r.name = QuellorResources::namedResourceList[i];
            r.fileName = QuellorResources::originalFilenames[i];
            r.data = QuellorResources::getNamedResource (r.name, r.size);
            resources.push_back (r);
        }

        return resources;
    }();

    return { table.data(), table.size() };
}

Resource find (const char* name)
{
    for (const auto& resource : list())
        if (std::strcmp (resource.name, name) == 0)
            return resource;

    return {};
}

} // namespace qo::gui::EmbeddedResources
