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

    juce::Path crescent (juce::Rectangle<float> disc, float bite)
    {
        juce::Path p;
        p.addEllipse (disc);
        p.addEllipse (disc.translated (disc.getWidth() * bite, -disc.getHeight() * bite * 0.45f).reduced (disc.getWidth() * 0.11f));
        p.setUsingNonZeroWinding (false);
        return p;
    }

    juce::Image drawLogo (const juce::Typeface::Ptr& typeface)
    {
        juce::Image image (juce::Image::ARGB, 1609, 288, true);
        juce::Graphics g (image);

        g.setColour (ink);
        g.fillPath (crescent ({ 8.0f, 8.0f, 272.0f, 272.0f }, 0.23f));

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
        const auto shape = crescent (disc, 0.23f);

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
