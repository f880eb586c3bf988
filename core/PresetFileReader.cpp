#include "PresetFileReader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qo::core
{

namespace
{
    // The framework's parser loops for ever on a processing instruction
    // inside an element followed by text, as in "<a><?x?> b</a>". We never
    // write one after the XML declaration, so a file with one is damaged.
    bool holdsInstructionAfterDeclaration (const juce::String& text)
    {
        auto body = text.trimStart();

        if (body.startsWith ("<?xml"))
            body = body.fromFirstOccurrenceOf ("?>", false, false);

        return body.contains ("<?");
    }

    // The framework's parser steps over a multi-byte sequence by its lead byte
    // alone, so a broken one walks it past the end of the text, and its own
    // check lets continuation bytes of any value pass. A UTF-16 file (a text
    // editor's "Unicode") arrives converted and passes.
    bool isWellFormedUtf8 (const juce::String& text)
    {
        for (auto* byte = reinterpret_cast<const unsigned char*> (text.toRawUTF8()); *byte != 0;)
        {
            const auto lead = *byte++;
            const auto continuations = lead < 0x80 ? 0 : lead < 0xc2 ? -1 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : lead < 0xf5 ? 3 : -1;

            if (continuations < 0)
                return false;

            // The terminating zero fails this test too, so it is never passed.
            for (int i = 0; i < continuations; ++i)
                if ((*byte++ & 0xc0) != 0x80)
                    return false;
        }

        return true;
    }

    // An ampersand must start a reference ("&amp;", "&#60;", "&#x3c;"): the
    // framework's parser reads a stray one with what follows as markup of its
    // own and runs past the end of that text.
    bool holdsOnlyWellFormedReferences (const juce::String& text)
    {
        // Byte by byte in one pass (no byte of a multi-byte UTF-8 sequence is
        // ASCII): searching the string by index starts over from its beginning
        // every time, which made the check quadratic in the length of the file.
        const auto isDigit = [] (char ch) { return ch >= '0' && ch <= '9'; };
        const auto isHexDigit = [&] (char ch) { return isDigit (ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); };
        const auto isNameChar = [&] (char ch)
        {
            return isDigit (ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '.' || ch == '_' || ch == '-';
        };

        for (auto* c = std::strchr (text.toRawUTF8(), '&'); c != nullptr; c = std::strchr (c, '&'))
        {
            ++c;
            const auto numeric = *c == '#';
            const auto hex = numeric && (c[1] == 'x' || c[1] == 'X');
            c += hex ? 2 : numeric ? 1 : 0;

            const auto* const name = c;
            while (hex ? isHexDigit (*c) : numeric ? isDigit (*c) : isNameChar (*c))
                ++c;

            if (c == name || *c != ';')
                return false;
        }

        return true;
    }
} // namespace

// The whole text must be a number: a hand-edited "loud", "" or "300 ms"
// reading as 0 or as a part of it would move the parameter somewhere nobody
// chose, so such a value counts as absent.
std::optional<float> PresetFileReader::readNumber (const juce::String& rawText)
{
    // The framework's reader overflows an int on an exponent of many
    // digits; past three, every exponent means the same infinity or zero.
    auto text = rawText;
    if (const auto e = text.indexOfAnyOf ("eE"); e >= 0)
    {
        auto digits = e + 1;
        if (text[digits] == '+' || text[digits] == '-')
            ++digits;

        auto end = digits;
        while (juce::CharacterFunctions::isDigit (text[end]))
            ++end;

        if (text.substring (digits, end).trimCharactersAtStart ("0").length() > 3)
            text = text.substring (0, digits) + "999" + text.substring (end);
    }

    auto end = text.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (end);
    const auto digitsRead = juce::String (text.getCharPointer(), end).containsAnyOf ("0123456789");

    if (std::isnan (value) || ! (digitsRead || std::isinf (value)) || juce::String (end).trim().isNotEmpty())
        return {};

    // A double beyond the float range has no float; the range clamps it anyway.
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largest, largest, value));
}

// The framework's parser accepts a file cut off inside the root's start tag
// as an empty root, which would reset every parameter; a complete document
// ends with '>'.
juce::ValueTree PresetFileReader::read (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto text = file.loadFileAsString();

    // A document type brings entity declarations, whose expansion the
    // framework's parser can loop on for ever; we never write one.
    if (! isWellFormedUtf8 (text) || ! text.trimEnd().endsWithChar ('>') || holdsInstructionAfterDeclaration (text)
        || text.contains ("<!DOCTYPE") || ! holdsOnlyWellFormedReferences (text))
        return {};

    if (const auto xml = juce::XmlDocument::parse (text))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

} // namespace qo::core
