#pragma once

#include "Branding.h"
#include "RoundToggle.h"
#include "Theme.h"
#include "core/ProcessorBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qo::gui
{

// The bar along the bottom of every editor: the bypass switch, the maker's
// logo and a line with the version. Never dimmed, so bypass stays reachable.
class BottomBar final : public juce::Component
{
public:
    BottomBar (core::ProcessorBase& processor, const Theme& theme, const Branding& branding);

    // Speaks German until told otherwise.
    void setLanguage (Language language);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    core::ProcessorBase* processor;
    Theme theme;
    Branding branding;
    std::unique_ptr<RoundToggle> bypassToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomBar)
};

} // namespace qo::gui
