/*
 * Paints JUCE widgets and the panel drawing helpers into images in memory and compares chosen
 * pixels with colours worked out by hand. The widget tests put a child into a Fixture, whose
 * parent hands down the look and feel, set the child's state, render it with paint and probe the
 * result with sameColour or strongestInk. The PanelDrawing tests skip the widgets and draw
 * straight onto a blank image. One theme and one opaque backdrop serve the whole set, so a
 * translucent colour is expected as its blend with that backdrop. Fonts and the colour table are
 * checked without painting.
 */
#include "gui/LookAndFeel.h"
#include "gui/PanelDrawing.h"
#include "gui/qo_Typography.h"

#include <gtest/gtest.h>

#include <string>

using namespace qo::gui;

namespace
{
const auto theme = makeTheme (juce::Colour (0xff5f7a1e));

// The editor's background, under everything painted here.
constexpr juce::uint32 backdrop = 0xff9ab4d6;

juce::Image blank (int w, int h, juce::Colour fill = juce::Colour (backdrop))
{
    // The software image type keeps rendering on the CPU whatever the platform's default is, so
    // pixels can be read back directly and the expected values do not depend on a native renderer.
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics (image).fillAll (fill);
    return image;
}

juce::Image paint (juce::Component& c, float scale = 1.0f)
{
    // The image grows with the scale while the component keeps its logical size; the transform
    // below maps one to the other. An 80 x 24 button at scale 4 fills 320 x 96 pixels.
    auto image = blank (juce::roundToInt ((float) c.getWidth() * scale), juce::roundToInt ((float) c.getHeight() * scale));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

juce::Colour over (juce::uint32 base, juce::uint32 top)
{
    // Gives the opaque result of painting a translucent colour. For the pressed button, alpha 0x4c
    // is 76 / 255, about 0.30, so red goes from 154 towards 95 and ends near 136.
    return juce::Colour (base).overlaidWith (juce::Colour (top));
}

testing::AssertionResult sameColour (juce::Colour actual, juce::Colour expected, int tolerance = 1)
{
    // Each channel is judged by itself, alpha included. The default tolerance of 1 absorbs the
    // rounding of blends; antialiased edges and text need more, which callers pass in.
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "0x" << actual.toString() << " is not 0x" << expected.toString();
}

// The pixel that differs most from the fill: at scale 4 the strokes of
// 14-pixel glyphs cover whole pixels, which show the text colour itself.
juce::Colour strongestInk (const juce::Image& image, juce::Colour fill)
{
    const auto distance = [fill] (juce::Colour c) {
        return std::abs (c.getRed() - fill.getRed()) + std::abs (c.getGreen() - fill.getGreen()) + std::abs (c.getBlue() - fill.getBlue());
    };

    // The search covers the whole image, backdrop and outline included, so the text must be
    // further from the fill than they are. On the light surface the disabled text scores 131 + 120
    // + 94 = 345 and the backdrop 88 + 65 + 36 = 189. If the text were not drawn, the backdrop
    // would win and the caller's check would fail.
    auto best = fill;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (distance (image.getPixelAt (x, y)) > distance (best))
                best = image.getPixelAt (x, y);
    return best;
}

struct Fixture
{
    // The look and feel is set on the parent alone, and a child without its own inherits it. Tests
    // declare the child after the Fixture, so it is destroyed first, while its parent and the look
    // and feel still exist.
    Fixture() { parent.setLookAndFeel (&lookAndFeel); }
    ~Fixture() { parent.setLookAndFeel (nullptr); }

    LookAndFeel lookAndFeel { theme };
    juce::Component parent;
};
} // namespace

// A pill on the backdrop: its middle shows the fill, its top row the 1 px
// outline (which covers that row fully) or, without one, the fill's half-covered edge.
TEST (LookAndFeel, TextButtonBackgrounds)
{
    struct Row
    {
        const char* name;
        bool on;
        juce::Button::ButtonState state;
        juce::Colour fill;
        bool outlined;
    };

    const auto activeFill = juce::Colour (0xff3c3c46);
    // The on state outranks hover and press, so its three rows share one fill. For the hovered
    // surface, 242, 245 and 250 divided by 1.04 give 232.7, 235.6 and 240.4, cut to 232, 235 and
    // 240, which is 0xffe8ebf0.
    const Row rows[] = {
        { "on", true, juce::Button::buttonNormal, activeFill, false },
        { "on and hovered", true, juce::Button::buttonOver, activeFill, false },
        { "on and pressed", true, juce::Button::buttonDown, activeFill, false },
        { "pressed", false, juce::Button::buttonDown, over (backdrop, 0x4c5f7a1e), true },
        { "hovered: the surface darkened by 0.04, each channel / 1.04, truncated", false, juce::Button::buttonOver, juce::Colour (0xffe8ebf0), true },
        { "idle", false, juce::Button::buttonNormal, juce::Colour (0xfff2f5fa), true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Fixture f;
        juce::TextButton button;
        f.parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 80, 24);
        button.setToggleState (row.on, juce::dontSendNotification);
        button.setState (row.state);

        // The button was made without text, so its centre shows the fill and no glyph.
        const auto image = paint (button);
        EXPECT_TRUE (sameColour (image.getPixelAt (40, 12), row.fill)) << "middle";

        const auto top = image.getPixelAt (40, 0);
        if (row.outlined)
            EXPECT_TRUE (sameColour (top, juce::Colour (0xffc2cce0))) << "outline";
        else
            EXPECT_TRUE (sameColour (top, juce::Colour (backdrop).interpolatedWith (row.fill, 0.5f), 3)) << "bare edge";
    }
}

TEST (LookAndFeel, TextButtonTextColours)
{
    struct Row
    {
        const char* name;
        bool on, enabled, parentEnabled;
        juce::Colour text, fill;
    };

    const auto surface = juce::Colour (0xfff2f5fa);
    const auto activeFill = juce::Colour (0xff3c3c46);
    // Disabling the parent must dim the text just as disabling the button does, because isEnabled
    // also asks the parents. The on state comes before that: its text stays white even when
    // disabled, to remain readable on the dark fill.
    const Row rows[] = {
        { "enabled", false, true, true, juce::Colour (0xff2f3542), surface },
        { "disabled", false, false, true, juce::Colour (0xff6f7d9c), surface },
        { "inside a disabled parent", false, true, false, juce::Colour (0xff6f7d9c), surface },
        { "on", true, true, true, juce::Colours::white, activeFill },
        { "on and disabled", true, false, true, juce::Colours::white, activeFill },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Fixture f;
        // Letters made of straight strokes give runs of fully covered pixels, which strongestInk
        // needs to find the pure text colour.
        juce::TextButton button ("HIH");
        f.parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 80, 24);
        button.setToggleState (row.on, juce::dontSendNotification);
        button.setEnabled (row.enabled);
        f.parent.setEnabled (row.parentEnabled);

        EXPECT_TRUE (sameColour (strongestInk (paint (button, 4.0f), row.fill), row.text, 3));
    }
}

// The stock toggle is a pill inset by 1 px; its outline, 1.2 px wide at 1.5,
// covers pixel row 1 entirely.
TEST (LookAndFeel, ToggleButtonPills)
{
    struct Row
    {
        const char* name;
        bool on;
        juce::Button::ButtonState state;
        juce::Colour row1, text;
    };

    // The on pill has no outline, so row 1 shows its fill, and hovering it changes nothing. When
    // off, hovering changes the outline and leaves fill and text as they are.
    const Row rows[] = {
        { "on", true, juce::Button::buttonOver, juce::Colour (0xff3c3c46), juce::Colours::white },
        { "off", false, juce::Button::buttonNormal, juce::Colour (0xffc2cce0), juce::Colour (0xff2f3542) },
        { "off and hovered", false, juce::Button::buttonOver, juce::Colour (0xff44506b), juce::Colour (0xff2f3542) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Fixture f;
        juce::ToggleButton toggle ("HIH");
        f.parent.addAndMakeVisible (toggle);
        toggle.setBounds (0, 0, 90, 26);
        toggle.setToggleState (row.on, juce::dontSendNotification);
        toggle.setState (row.state);

        const auto image = paint (toggle);
        EXPECT_TRUE (sameColour (image.getPixelAt (45, 1), row.row1)) << "top of the pill";
        // The outline spans 0.9 to 2.1, so a tenth of row 0 is covered and the pixel is not quite
        // the backdrop. Under the hovered outline red drops by about 9, from 154 towards 68, well
        // within the tolerance.
        EXPECT_TRUE (sameColour (image.getPixelAt (45, 0), juce::Colour (backdrop), 40)) << "outside the pill";

        const auto fill = row.on ? juce::Colour (0xff3c3c46) : juce::Colour (0xfff2f5fa);
        EXPECT_TRUE (sameColour (image.getPixelAt (8, 13), fill)) << "inside, left of the text";
        EXPECT_TRUE (sameColour (strongestInk (paint (toggle, 4.0f), fill), row.text, 3)) << "text";
    }
}

TEST (LookAndFeel, LabelsKeepTheirHeightInTheBodyTypeface)
{
    struct Row
    {
        const char* name;
        juce::Font font;
    };

    const Row rows[] = {
        { "default font at 20", juce::Font (juce::FontOptions (20.0f)) },
        { "display font at 20", displayFont (20.0f) },
    };

    // A SharedResourcePointer refers to one instance per process, so this is the same cache other
    // holders see. The check below compares typeface pointers and would fail if each side had
    // loaded its own copy.
    const juce::SharedResourcePointer<TypefaceCache> cache;
    LookAndFeel lookAndFeel (theme);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::Label label ({}, "value");
        label.setFont (row.font);

        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_EQ (font.getTypefacePtr(), cache->body) << font.getTypefaceName();
        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
    }
}

TEST (LookAndFeel, ColourTable)
{
    struct Row
    {
        const char* name;
        int id;
        juce::uint32 colour;
    };

    const Row rows[] = {
        { "label text: secondary", juce::Label::textColourId, 0xff44506b },
        { "button: surface", juce::TextButton::buttonColourId, 0xfff2f5fa },
        { "button on: soft accent", juce::TextButton::buttonOnColourId, 0x4c5f7a1e },
        { "button text off", juce::TextButton::textColourOffId, 0xff2f3542 },
        { "button text on", juce::TextButton::textColourOnId, 0xff2f3542 },
        { "editor background", juce::TextEditor::backgroundColourId, 0xfff2f5fa },
        { "editor text", juce::TextEditor::textColourId, 0xff2f3542 },
        { "editor selected text: primary, not white", juce::TextEditor::highlightedTextColourId, 0xff2f3542 },
        { "editor outline", juce::TextEditor::outlineColourId, 0xffc2cce0 },
        { "editor focused outline: accent", juce::TextEditor::focusedOutlineColourId, 0xff5f7a1e },
        { "editor selection", juce::TextEditor::highlightColourId, 0x4c5f7a1e },
        { "caret", juce::CaretComponent::caretColourId, 0xff2f3542 },
        { "list background: transparent", juce::ListBox::backgroundColourId, 0x00000000 },
        { "menu background", juce::PopupMenu::backgroundColourId, 0xfff2f5fa },
        { "menu text", juce::PopupMenu::textColourId, 0xff2f3542 },
        { "menu header: secondary, not white", juce::PopupMenu::headerTextColourId, 0xff44506b },
        { "menu hovered item", juce::PopupMenu::highlightedBackgroundColourId, 0x4c5f7a1e },
        { "menu hovered text: primary, not white", juce::PopupMenu::highlightedTextColourId, 0xff2f3542 },
        { "scroll-bar thumb", juce::ScrollBar::thumbColourId, 0xff7e97bc },
        { "slider text box", juce::Slider::textBoxTextColourId, 0xff2f3542 },
    };

    // The table is read without painting, so the comparison is exact. Translucent entries keep
    // their alpha here, such as 0x4c5f7a1e, which is the accent at about 30 percent.
    LookAndFeel lookAndFeel (theme);

    for (const auto& row : rows)
        EXPECT_EQ (lookAndFeel.findColour (row.id).getARGB(), row.colour) << row.name;

    const juce::LookAndFeel_V4 stock;
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::backgroundColourId), stock.findColour (juce::ComboBox::backgroundColourId))
        << "untouched IDs keep the default scheme";
}

// Stock rotary sliders: a track arc in arcTrack and a value arc in accent,
// 4 px wide; at 60 x 60 the arc's top lies at (30, 10), radius 20 around (30, 30).
TEST (LookAndFeel, RotarySliderArcs)
{
    struct Row
    {
        const char* name;
        int size;
        double value;
        juce::Point<int> pixel;
        juce::Colour colour;
    };

    // A 4 px stroke at radius 1 reaches 3 px from its centre, so it covers (6, 6), while (1, 1) is
    // more than 6 px away and stays bare. These rows show that a slider too small for the usual
    // margin still draws a tiny arc.
    const Row rows[] = {
        { "full: the value arc passes the top", 60, 1.0, { 30, 10 }, juce::Colour (0xff5f7a1e) },
        { "empty: only the track there", 60, 0.0, { 30, 10 }, juce::Colour (0xff8fa6c9) },
        { "empty: nothing inside the arc", 60, 0.0, { 30, 30 }, juce::Colour (backdrop) },
        { "10 x 10: radius 1 around (6, 6)", 10, 1.0, { 6, 6 }, juce::Colour (0xff5f7a1e) },
        { "10 x 10: nothing further out", 10, 1.0, { 1, 1 }, juce::Colour (backdrop) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Fixture f;
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        f.parent.addAndMakeVisible (slider);
        slider.setBounds (0, 0, row.size, row.size);
        // A juce::Slider starts with a range of 0 to 10, in which a value of 1.0 would be a tenth
        // of the way and its arc would not reach the top.
        slider.setRange (0.0, 1.0);
        slider.setValue (row.value, juce::dontSendNotification);

        EXPECT_TRUE (sameColour (paint (slider).getPixelAt (row.pixel.x, row.pixel.y), row.colour));
    }
}

TEST (PanelDrawing, PanelFillOutlineAndShadow)
{
    const juce::Rectangle<float> area (10.0f, 10.0f, 80.0f, 40.0f);

    auto bare = blank (100, 70);
    {
        juce::Graphics g (bare);
        drawPanel (g, area, theme, nullptr);
    }
    EXPECT_TRUE (sameColour (bare.getPixelAt (50, 30), juce::Colour (0xffc9d3e8))) << "panel fill";
    EXPECT_TRUE (sameColour (bare.getPixelAt (50, 10), juce::Colour (0xff7e97bc))) << "outline on the top row";
    // The panel ends at y 50, so row 53 lies outside it but close enough for the shadow to reach,
    // as the second half of the test expects.
    EXPECT_TRUE (sameColour (bare.getPixelAt (50, 53), juce::Colour (backdrop))) << "no shadow below";

    DropShadow shadow (theme.panelShadow);
    auto shaded = blank (100, 70);
    {
        juce::Graphics g (shaded);
        drawPanel (g, area, theme, &shadow);
    }
    EXPECT_TRUE (sameColour (shaded.getPixelAt (50, 30), juce::Colour (0xffc9d3e8))) << "the shadow lies under the fill";
    EXPECT_LT (shaded.getPixelAt (50, 53).getBrightness(), juce::Colour (backdrop).getBrightness()) << "shadow below";
}

TEST (PanelDrawing, CurveAreaOfAnEmptyPathDrawsNothing)
{
    // This path holds a point but no line. It is not the same as a path without data, since there
    // is a start from which a fill down to the bottom could be built.
    juce::Path moveOnly;
    moveOnly.startNewSubPath (0.0f, 20.0f);

    for (const auto& path : { juce::Path(), moveOnly })
    {
        auto image = blank (100, 60);
        {
            juce::Graphics g (image);
            drawCurveArea (g, path, { 0.0f, 0.0f, 100.0f, 60.0f }, theme);
        }

        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getARGB(), backdrop) << x << ", " << y;
    }
}

// A level curve at y = 20.5: its 1.8 px stroke covers row 20, the gradient
// fills below it to the bottom, nothing above.
TEST (PanelDrawing, CurveAreaFillsUnderTheCurveWithTheGradient)
{
    juce::Path curve;
    curve.startNewSubPath (0.0f, 20.5f);
    curve.lineTo (100.0f, 20.5f);

    auto image = blank (100, 60);
    {
        juce::Graphics g (image);
        drawCurveArea (g, curve, { 0.0f, 0.0f, 100.0f, 60.0f }, theme);
    }

    const auto top = juce::Colour (0xff8496ca);
    const auto bottom = juce::Colour (0xff7b8fc5);
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 10), juce::Colour (backdrop))) << "above the curve";
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 20), juce::Colours::white)) << "the curve";
    // The gradient is measured over the whole area and sampled at the centre of row 40, so the
    // blend is 40.5 / 60 = 0.675 of the way down. Red goes from 132 towards 123 and ends near 126.
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 40), top.interpolatedWith (bottom, 40.5f / 60.0f))) << "two thirds down";
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 59), bottom, 3)) << "the bottom row";
}

TEST (PanelDrawing, MarkerLineIsTwoOnePixelLines)
{
    const juce::Rectangle<float> area (10.0f, 0.0f, 80.0f, 60.0f);
    auto image = blank (100, 60);
    {
        juce::Graphics g (image);
        drawMarkerLine (g, area, 30.0f, theme, {});
    }

    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
        {
            // The area covers columns 10 to 89, its right edge at 90 being exclusive. On row 31
            // white at 0x33, a fifth, lifts red from 154 to about 174. Checking each pixel also
            // shows that the empty caption draws nothing.
            const auto inside = x >= 10 && x < 90;
            const auto expected = inside && y == 30   ? over (backdrop, 0xd9b4c1dc)
                                  : inside && y == 31 ? over (backdrop, 0x33ffffff)
                                                      : juce::Colour (backdrop);
            ASSERT_TRUE (sameColour (image.getPixelAt (x, y), expected, 1)) << x << ", " << y;
        }
}

// The caption sits in the box 36 x 11 whose corner is 4 px right of the
// line's start and 12 px above it, both truncated first: (14, 18) here.
TEST (PanelDrawing, MarkerLineCaptionSitsAboveItsLeftEnd)
{
    const juce::Rectangle<float> area (10.7f, 0.0f, 80.0f, 60.0f);
    auto image = blank (100, 60);
    {
        juce::Graphics g (image);
        drawMarkerLine (g, area, 30.7f, theme, "-24 dB");
    }

    // Truncation gives 10 + 4 = 14 and 30 - 12 = 18. Rounding 10.7 and 30.7 instead would move the
    // box to (15, 19).
    const juce::Rectangle<int> box (14, 18, 36, 11);
    auto inked = 0;
    // The scan stops above row 30 because the marker line starts there and would count as ink
    // outside the box.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const auto changed = image.getPixelAt (x, y) != juce::Colour (backdrop);
            if (changed)
                ++inked;
            ASSERT_TRUE (! changed || box.contains (x, y)) << x << ", " << y;
        }

    // Without this count a caption that was never drawn would pass, since no pixel would lie
    // outside the box.
    EXPECT_GT (inked, 20) << "the caption is drawn";
}
