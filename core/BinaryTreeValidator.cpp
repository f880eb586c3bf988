#include "BinaryTreeValidator.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace qo::core
{

namespace
{
    // The type markers juce::var writes in front of a value's payload.
    enum VarMarker : juce::uint8
    {
        intMarker = 1,
        boolTrueMarker = 2,
        boolFalseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8,
        undefinedMarker = 9
    };

    // Far deeper than any real state, shallow enough for the framework's recursive reader.
    constexpr int maxDepth = 32;

    // Strict UTF-8, as the writer always produces: the framework's own check lets
    // a lead byte pass without continuation bytes, and its strings then read
    // back as other bytes than were stored.
    bool isUtf8 (const juce::uint8* text, size_t length)
    {
        for (size_t i = 0; i < length;)
        {
            const juce::uint32 lead = text[i++];

            if (lead < 0x80)
                continue;

            const size_t extra = lead >= 0xc2 && lead <= 0xdf ? 1 : (lead >= 0xe0 && lead <= 0xef ? 2 : (lead >= 0xf0 && lead <= 0xf4 ? 3 : 0));

            if (extra == 0 || extra > length - i)
                return false;

            auto codePoint = lead & (0x3fu >> extra);

            for (auto end = i + extra; i < end; ++i)
            {
                if ((text[i] & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (text[i] & 0x3fu);
            }

            const juce::uint32 shortest[] = { 0, 0x80, 0x800, 0x10000 };

            if (codePoint < shortest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;
        }

        return true;
    }

    // The framework's reader keeps a string value up to its first zero byte only.
    bool isTerminatedUtf8 (const juce::uint8* text, size_t size)
    {
        return size > 0 && std::memchr (text, 0, size) == text + size - 1 && isUtf8 (text, size - 1);
    }

    class Reader final
    {
    public:
        Reader (const juce::uint8* start, size_t size) noexcept : position (start), end (start + size) {}

        bool readTree (int depth)
        {
            if (depth > maxDepth || ! readName())
                return false;

            int numProperties = 0;
            if (! readCount (numProperties))
                return false;

            // The writer never repeats a name. The framework's reader keeps the
            // last one, after comparing the two values, and comparing two empty
            // binary values hands null pointers to memcmp.
            std::unordered_set<std::string_view> names;

            for (int i = 0; i < numProperties; ++i)
            {
                const auto* name = position;

                if (! readName() || ! names.emplace (reinterpret_cast<const char*> (name), static_cast<size_t> (position - name)).second
                    || ! readVar (depth + 1))
                    return false;
            }

            int numChildren = 0;
            if (! readCount (numChildren))
                return false;

            for (int i = 0; i < numChildren; ++i)
                if (! readTree (depth + 1))
                    return false;

            return true;
        }

    private:
        size_t remaining() const noexcept { return static_cast<size_t> (end - position); }

        // Never empty: the framework's reader stops at an empty type and reads
        // no value after an empty property name, so everything after would shift.
        bool readName()
        {
            const auto* terminator = static_cast<const juce::uint8*> (std::memchr (position, 0, remaining()));

            if (terminator == nullptr || terminator == position || ! isUtf8 (position, static_cast<size_t> (terminator - position)))
                return false;

            position = terminator + 1;
            return true;
        }

        // Only the shortest, non-negative form writeCompressedInt produces. Every
        // entry a count announces takes at least one byte, so a count above the
        // bytes left is damage, whatever it counts.
        bool readCount (int& count)
        {
            if (remaining() == 0)
                return false;

            const size_t numBytes = *position++;

            if (numBytes > 4 || numBytes > remaining() || (numBytes > 0 && position[numBytes - 1] == 0))
                return false;

            juce::uint32 value = 0;

            for (auto i = numBytes; i > 0; --i)
                value = (value << 8) | static_cast<juce::uint32> (position[i - 1]);

            position += numBytes;

            if (value > remaining() || value > static_cast<juce::uint32> (std::numeric_limits<int>::max()))
                return false;

            count = static_cast<int> (value);
            return true;
        }

        // A value is its size, then a marker and a payload that fill that size
        // exactly; the framework's reader reads fixed-size payloads and array
        // elements without looking at the size, so both have to agree.
        bool readVar (int depth)
        {
            int size = 0;

            if (depth > maxDepth || ! readCount (size))
                return false;

            if (size == 0)
                return true;

            const auto marker = *position;
            const auto* payload = position + 1;
            const auto payloadSize = static_cast<size_t> (size) - 1;
            position += size;

            switch (marker)
            {
                case intMarker:
                    return payloadSize == 4;
                case int64Marker:
                case doubleMarker:
                    return payloadSize == 8;
                case boolTrueMarker:
                case boolFalseMarker:
                case undefinedMarker:
                    return payloadSize == 0;
                case binaryMarker:
                    return true;
                case stringMarker:
                    return isTerminatedUtf8 (payload, payloadSize);
                case arrayMarker:
                    return readArray (payload, payloadSize, depth);
                default:
                    return false;
            }
        }

        static bool readArray (const juce::uint8* payload, size_t size, int depth)
        {
            Reader elements (payload, size);
            int count = 0;

            if (! elements.readCount (count))
                return false;

            for (int i = 0; i < count; ++i)
                if (! elements.readVar (depth + 1))
                    return false;

            return elements.position == elements.end;
        }

        const juce::uint8* position;
        const juce::uint8* const end;
    };
} // namespace

bool BinaryTreeValidator::isComplete (const void* data, size_t size)
{
    if (data == nullptr)
        return false;

    Reader reader (static_cast<const juce::uint8*> (data), size);
    return reader.readTree (0);
}

} // namespace qo::core
