/*
 * Draws components into a captioned grid and saves it as one PNG per pixel scale. Adding a
 * component paints it at once in every scale, so the sheet holds pictures and needs the component
 * no longer. Writing then composes each scale afresh: it measures columns and rows first, and
 * places the cells row by row.
 */
#include "Sheet.h"

#include "gui/qo_Typography.h"

#include <iostream>

namespace qo::gallery
{

namespace
{
    // Layout sizes are logical pixels; the transform in compose turns them into real ones.
    constexpr int margin = 16;
    constexpr int gap = 20;
    constexpr int titleHeight = 28;
    constexpr int captionHeight = 18;
    const juce::Colour paper (0xffeceef2);
    const juce::Colour ink (0xff20242c);
} // namespace

Sheet::Sheet (juce::String sheetTitle, int columnCount)
    : title (std::move (sheetTitle)), columns (columnCount)
{
}

void Sheet::add (const juce::String& caption, juce::Component& component)
{
    // The size is read here, so a component must have its final bounds before it is added.
    Cell cell { caption, component.getWidth(), component.getHeight(), {} };

    for (size_t i = 0; i < scales.size(); ++i)
    {
        const auto scale = scales[i];
        juce::Image picture (juce::Image::ARGB, juce::roundToInt ((float) cell.width * scale),
                             juce::roundToInt ((float) cell.height * scale), true);
        juce::Graphics g (picture);
        // Painting through a scaled transform renders the component at the target resolution
        // instead of enlarging a finished picture.
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, false);
        cell.pictures[i] = picture;
    }

    cells.push_back (std::move (cell));
}

juce::Image Sheet::compose (size_t scaleIndex) const
{
    const auto captionFont = gui::bodyFont (12.0f);

    // Rows as tall as their tallest cell, columns as wide as their widest
    // cell or caption.
    std::vector<int> columnWidths ((size_t) columns, 0), rowHeights ((cells.size() + (size_t) columns - 1) / (size_t) columns, 0);

    // Cells fill row by row: with 3 columns, index 4 lands in column 1 of row 1. The row count
    // above rounds up, so 7 cells get 3 rows; `columns` must be above zero for these divisions.
    for (size_t i = 0; i < cells.size(); ++i)
    {
        auto& width = columnWidths[i % (size_t) columns];
        auto& height = rowHeights[i / (size_t) columns];
        const auto captionWidth = (int) std::ceil (juce::GlyphArrangement::getStringWidth (captionFont, cells[i].caption)) + 4;
        width = juce::jmax (width, cells[i].width, captionWidth);
        height = juce::jmax (height, cells[i].height + captionHeight);
    }

    // The loop adds a gap after every column, the last included, so one is taken off first.
    // Columns of 100 and 50 give 32 - 20 + 120 + 70 = 202, which is two margins, both columns and
    // one gap.
    auto sheetWidth = 2 * margin - gap;
    for (auto w : columnWidths)
        sheetWidth += w + gap;

    auto sheetHeight = 2 * margin + titleHeight - gap;
    for (auto h : rowHeights)
        sheetHeight += h + gap;

    const auto scale = scales[scaleIndex];
    juce::Image sheet (juce::Image::ARGB, juce::roundToInt ((float) sheetWidth * scale),
                       juce::roundToInt ((float) sheetHeight * scale), true);
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (paper);

    g.setColour (ink);
    g.setFont (gui::displayFont (17.0f));
    g.drawText (title + "  (pixel scale " + juce::String (scale, 0) + ")", margin, margin, sheetWidth - 2 * margin, titleHeight - 8,
                juce::Justification::centredLeft);

    auto y = margin + titleHeight;

    for (size_t row = 0; row < rowHeights.size(); ++row)
    {
        auto x = margin;

        for (size_t column = 0; column < (size_t) columns; ++column)
        {
            const auto index = row * (size_t) columns + column;
            // The last row may be only partly filled.
            if (index >= cells.size())
                break;

            const auto& cell = cells[index];
            g.setColour (ink);
            g.setFont (captionFont);
            g.drawText (cell.caption, x, y, columnWidths[column], captionHeight - 4, juce::Justification::centredLeft);

            // Whole logical pixels map the picture one to one onto the sheet.
            const auto& picture = cell.pictures[scaleIndex];
            g.drawImage (picture, x, y + captionHeight, cell.width, cell.height, 0, 0, picture.getWidth(), picture.getHeight());

            x += columnWidths[column] + gap;
        }

        y += rowHeights[row] + gap;
    }

    return sheet;
}

void Sheet::write (const juce::File& folder) const
{
    for (size_t i = 0; i < scales.size(); ++i)
    {
        const auto file = folder.getChildFile (title + "@" + juce::String ((int) scales[i]) + "x.png");
        // FileOutputStream appends to an existing file, so an old sheet has to go first.
        file.deleteFile();

        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        // A stream that did not open skips the composing; either failure is reported and the loop
        // goes on to the next scale.
        if (! stream.openedOk() || ! png.writeImageToStream (compose (i), stream))
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
        else
            std::cout << file.getFullPathName() << "\n";
    }
}

} // namespace qo::gallery
