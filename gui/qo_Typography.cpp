/*
 * Picks a typeface from the embedded font files and builds fonts from it at a requested height.
 * Constructing the shared TypefaceCache loads both faces, and displayFont and bodyFont then read
 * them from it. Each of those calls holds the cache only while it makes its font, so without
 * another holder the next call loads both files again.
 */
#include "qo_Typography.h"

#include "core/Diagnostics.h"

namespace qo::gui
{

TypefaceCache::TypefaceCache()
    : display (loadEmbeddedTypeface ("HankenGrotesk")),
      body (loadEmbeddedTypeface ("Inter"))
{
    core::Diagnostics::get().log ("typeface cache BUILD (must stay rare - see qo_Typography.h)");
}

juce::Typeface::Ptr loadTypeface (juce::Span<const EmbeddedResources::Resource> resources, const char* familyHint)
{
    // The names are the outer loop, so a "CoFoSans" file wins even over a familyHint file that
    // stands earlier in the table.
    for (const auto* candidate : { "CoFoSans", familyHint })
    {
        for (const auto& resource : resources)
        {
            const juce::String fileName (resource.fileName);

            if (! fileName.contains (candidate) || ! fileName.endsWithIgnoreCase (".ttf"))
                continue;

            if (resource.data != nullptr)
                if (auto typeface = juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size))
                    return typeface;

            // Only the first match for a name is tried: if it has no data or fails to load, the
            // search goes on with the next name.
            break;
        }
    }

    return nullptr;
}

juce::Typeface::Ptr loadEmbeddedTypeface (const char* familyHint)
{
    return loadTypeface (EmbeddedResources::list(), familyHint);
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    // A typeface brings its own name and style, which JUCE wants unset before.
    const auto options = typeface != nullptr ? juce::FontOptions (typeface) : juce::FontOptions ("", "Regular", height);
    return juce::Font (options.withHeight (height));
}

juce::Font displayFont (float height)
{
    juce::SharedResourcePointer<TypefaceCache> cache;
    return makeFont (cache->display, height);
}

juce::Font bodyFont (float height)
{
    juce::SharedResourcePointer<TypefaceCache> cache;
    return makeFont (cache->body, height);
}

} // namespace qo::gui
