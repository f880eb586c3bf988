#include "plugins/quellor/GateTexts.h"

#include <gtest/gtest.h>

namespace
{

using qo::gui::Language;

bool isAscii (const juce::String& text)
{
    for (const auto c : text)
        if (c < 0x20 || c > 0x7e)
            return false;

    return true;
}

// Every entry in both languages: there, in plain ASCII as the German has
// always been written, and the English a translation rather than a copy.
TEST (GateTexts, EveryTextIsThereInBothLanguages)
{
    for (const auto* text : qo::plugins::quellor::GateTexts::all)
    {
        ASSERT_NE (text->german, nullptr);
        ASSERT_NE (text->english, nullptr);
        SCOPED_TRACE (text->german);

        const auto german = text->in (Language::german);
        const auto english = text->in (Language::english);
        EXPECT_TRUE (german.isNotEmpty());
        EXPECT_TRUE (english.isNotEmpty());
        EXPECT_NE (german, english);
        EXPECT_TRUE (isAscii (german)) << "umlauts are spelt out";
        EXPECT_TRUE (isAscii (english));
    }
}

} // namespace
