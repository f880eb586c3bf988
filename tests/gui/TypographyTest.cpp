/*
 * Covers how font roles get their typefaces: a search over a resource table, the fallback for a
 * missing typeface, and a shared cache that lives as long as someone holds it. Typefaces are told
 * apart by the family name in the font data, not by file name. Cache builds are counted in the
 * process log, which needs a registered processor while it is read.
 */
#include "core/Diagnostics.h"
#include "core/ProcessLog.h"
#include "gui/EmbeddedResources.h"
#include "gui/qo_Typography.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <optional>
#include <vector>

using namespace qo::gui;

namespace
{
using Cache = juce::SharedResourcePointer<TypefaceCache>;

juce::String familyOf (const juce::Typeface::Ptr& typeface)
{
    // Null becomes an empty name, so a table row can expect no typeface by giving an empty string.
    return typeface != nullptr ? typeface->getName() : juce::String();
}

// The log file opens with the first processor of the process, so the tests
// stand in for one while they read it.
class ScopedProcessorRegistration final
{
public:
    ScopedProcessorRegistration() { qo::core::Diagnostics::get().processorCreated ("Quellor"); }
    ~ScopedProcessorRegistration() { qo::core::Diagnostics::get().processorDestroyed(); }
};

int cacheBuildsLogged()
{
    juce::StringArray lines;
    lines.addLines (qo::test::processLog());

    int builds = 0;
    // Matches only the end of the line, whatever stands before the bracket. The count covers the
    // whole log, so callers compare it with an earlier count.
    for (const auto& line : lines)
        if (line.endsWith ("] typeface cache BUILD (must stay rare - see qo_Typography.h)"))
            ++builds;
    return builds;
}
} // namespace

// No CoFoSans file is embedded (the commercial font cannot be had), so each
// role falls to its own family.
TEST (Typography, EmbeddedFontsGiveEachRoleItsOwnFamily)
{
    for (const auto& resource : EmbeddedResources::list())
        EXPECT_FALSE (juce::String (resource.fileName).contains ("CoFoSans")) << resource.fileName;

    Cache cache;
    ASSERT_NE (cache->display, nullptr);
    ASSERT_NE (cache->body, nullptr);
    EXPECT_EQ (familyOf (cache->display), "Hanken Grotesk");
    EXPECT_EQ (familyOf (cache->body), "Inter");
}

TEST (Typography, TypefaceSearchOverAResourceTable)
{
    using Resource = EmbeddedResources::Resource;
    const auto inter = EmbeddedResources::find ("Inter_ttf");
    const auto hanken = EmbeddedResources::find ("HankenGrotesk_ttf");
    const auto tokens = EmbeddedResources::find ("designtokens_json");
    ASSERT_NE (inter.data, nullptr);
    ASSERT_NE (hanken.data, nullptr);

    // Puts one font's data under another file name. With Hanken Grotesk's bytes listed as
    // CoFoSans.ttf, a resulting family of Hanken Grotesk proves that this entry was chosen and not
    // the Inter.ttf before it.
    const auto as = [] (const Resource& r, const char* fileName) { return Resource { r.name, fileName, r.data, r.size }; };
    const Resource noData { "CoFoSans_ttf", "CoFoSans.ttf", nullptr, 0 };

    struct Row
    {
        const char* name;
        std::vector<Resource> table;
        const char* hint;
        const char* family; // empty: no typeface
    };

    const Row rows[] = {
        { "no font file at all", { tokens, as (tokens, "qologo.png") }, "Inter", "" },
        { "the hint's file", { tokens, as (hanken, "HankenGrotesk.ttf"), as (inter, "Inter.ttf") }, "Inter", "Inter" },
        { "suffix in capitals", { as (inter, "Inter.TTF") }, "Inter", "Inter" },
        { "not a .ttf", { as (inter, "Inter.otf") }, "Inter", "" },
        { "family names are case-sensitive", { as (inter, "inter.ttf") }, "Inter", "" },
        { "CoFoSans wins over the hint", { as (inter, "Inter.ttf"), as (hanken, "CoFoSans.ttf") }, "Inter", "Hanken Grotesk" },
        { "a CoFoSans entry without data falls to the hint", { noData, as (inter, "Inter.ttf") }, "Inter", "Inter" },
        { "the first match in table order", { as (hanken, "Inter-Display.ttf"), as (inter, "Inter.ttf") }, "Inter", "Hanken Grotesk" },
        { "an empty hint takes any .ttf", { tokens, as (inter, "Inter.ttf") }, "", "Inter" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto typeface = loadTypeface ({ row.table.data(), row.table.size() }, row.hint);
        EXPECT_EQ (familyOf (typeface), juce::String (row.family));
    }
}

TEST (Typography, FontsOfAMissingTypefaceAreTheDefaultSans)
{
    const auto font = makeFont (nullptr, 13.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (font.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);

    Cache cache;
    const auto body = makeFont (cache->body, 13.0f);
    EXPECT_EQ (body.getTypefaceName(), "Inter");
    // The same object, not an equal copy: the font shares the cache's typeface.
    EXPECT_EQ (body.getTypefacePtr(), cache->body);
    EXPECT_FLOAT_EQ (body.getHeight(), 13.0f);
}

// Building the cache parses two font files: once while any holder lives,
// again only after every holder has gone.
TEST (Typography, TheCacheIsBuiltOnceWhileHoldersLive)
{
    ScopedProcessorRegistration registration;
    ASSERT_TRUE (qo::test::processLog().isNotEmpty()) << "no log file";
    const auto before = cacheBuildsLogged();

    {
        // Held in an optional so that it can be released before the scope ends. The count rises
        // here only if no other holder is alive at this point.
        std::optional<Cache> shell (std::in_place);
        EXPECT_EQ (cacheBuildsLogged(), before + 1);

        Cache processorHandle;
        displayFont (13.0f);
        bodyFont (11.0f);
        // From here processorHandle alone keeps the cache alive, so the next font must come from
        // it without another build.
        shell.reset();
        bodyFont (11.0f);
        EXPECT_EQ (cacheBuildsLogged(), before + 1) << "a holder was still alive";
    }

    // With no holder left, asking for a font has to build the cache itself, which brings the total
    // to two.
    bodyFont (11.0f);
    EXPECT_EQ (cacheBuildsLogged(), before + 2) << "every holder had gone";
}
