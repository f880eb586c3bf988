// Draws the two images the plug-in embeds (the maker's logo and the moon of
// the header) and writes them as PNG files. Run it again after changing the
// drawing; the PNGs it writes are committed beside it.
//
//   qo_images <output folder> <display font file>

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    const juce::Colour ink (0xff2f3542);
    const juce::Colour moonLight (0xfff4efd8);
    const juce::Colour moonShade (0xffc9c2a3);

    // Angle of p seen from c, clockwise from 12 o'clock.
    float angleOf (juce::Point<float> c, juce::Point<float> p) { return std::atan2 (p.x - c.x, c.y - p.y); }

    // The end angle for an arc from `from` to `to` around a centre that passes `through`.
    float endAngleVia (float from, float to, float through)
    {
        const auto wrap = [from] (float a)
        {
            while (a < from)
                a += juce::MathConstants<float>::twoPi;
            while (a >= from + juce::MathConstants<float>::twoPi)
                a -= juce::MathConstants<float>::twoPi;
            return a;
        };
        const auto end = wrap (to);
        return wrap (through) < end ? end : end - juce::MathConstants<float>::twoPi;
    }

    // A disc with a smaller disc bitten out of its upper right.
    juce::Path crescent (juce::Rectangle<float> disc)
    {
        const auto c1 = disc.getCentre();
        const auto r1 = disc.getWidth() * 0.5f;
        const auto r2 = r1 * 0.8f;
        const auto c2 = c1 + juce::Point<float> (r1 * 0.42f, -r1 * 0.3f);

        // The two points where the circles cross.
        const auto d = c1.getDistanceFrom (c2);
        const auto a = (r1 * r1 - r2 * r2 + d * d) / (2.0f * d);
        const auto h = std::sqrt (r1 * r1 - a * a);
        const auto mid = c1 + (c2 - c1) * (a / d);
        const juce::Point<float> normal ((c2.y - c1.y) / d, -(c2.x - c1.x) / d);
        const auto p1 = mid + normal * h;
        const auto p2 = mid - normal * h;

        juce::Path p;
        const auto outerFrom = angleOf (c1, p1);
        p.addCentredArc (c1.x, c1.y, r1, r1, 0.0f, outerFrom,
                         endAngleVia (outerFrom, angleOf (c1, p2), angleOf (c2, c1)), true);
        const auto innerFrom = angleOf (c2, p2);
        p.addCentredArc (c2.x, c2.y, r2, r2, 0.0f, innerFrom,
                         endAngleVia (innerFrom, angleOf (c2, p1), angleOf (c2, c1)), false);
        p.closeSubPath();
        return p;
    }

    juce::Image drawLogo (const juce::Typeface::Ptr& typeface)
    {
        juce::Image image (juce::Image::ARGB, 1609, 288, true);
        juce::Graphics g (image);

        g.setColour (ink);
        g.fillPath (crescent ({ 8.0f, 8.0f, 272.0f, 272.0f }));

        auto font = juce::Font (juce::FontOptions (typeface).withHeight (250.0f));
        g.setFont (font);
        g.drawText ("zo radid", juce::Rectangle<int> (330, 0, 1279, 288), juce::Justification::centredLeft, false);
        return image;
    }

    juce::Image drawMoon()
    {
        juce::Image image (juce::Image::ARGB, 1024, 1024, true);
        juce::Graphics g (image);
        const juce::Rectangle<float> disc (32.0f, 32.0f, 960.0f, 960.0f);
        const auto shape = crescent (disc);

        g.setGradientFill (juce::ColourGradient (moonLight, 200.0f, 180.0f, moonShade, 700.0f, 940.0f, false));
        g.fillPath (shape);

        // A few soft craters, kept inside the lit crescent.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        g.setColour (moonShade.darker (0.15f).withAlpha (0.45f));
        for (const auto& c : { juce::Rectangle<float> (170.0f, 420.0f, 120.0f, 120.0f),
                               juce::Rectangle<float> (250.0f, 690.0f, 80.0f, 80.0f),
                               juce::Rectangle<float> (420.0f, 820.0f, 60.0f, 60.0f),
                               juce::Rectangle<float> (140.0f, 260.0f, 50.0f, 50.0f) })
            g.fillEllipse (c);

        g.setColour (moonShade.darker (0.5f));
        g.strokePath (shape, juce::PathStrokeType (10.0f));
        return image;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: qo_images <output folder> <display font file>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    juce::MemoryBlock fontData;

    if (! juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]).loadFileAsData (fontData))
    {
        std::cerr << "qo_images: cannot read " << argv[2] << "\n";
        return 1;
    }

    const auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    const auto ok = writePng (drawLogo (typeface), folder.getChildFile ("qologo.png"))
                    && writePng (drawMoon(), folder.getChildFile ("qomoon1024.png"));

    if (! ok)
        std::cerr << "qo_images: cannot write into " << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
