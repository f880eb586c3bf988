#pragma once

#include "Processor.h"
#include "gui/qo_Typography.h"

#include <optional>

namespace qo::plugins::quellor
{

// The gate as hosts load it: the processor with its window.
class Plugin final : public Processor
{
public:
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

private:
    // Held from the first opening on, so that reopening the window parses no
    // fonts; they go with the plug-in.
    std::optional<juce::SharedResourcePointer<gui::TypefaceCache>> typefaces;
};

} // namespace qo::plugins::quellor
