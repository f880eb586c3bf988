#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace qo::plugins::quellor
{

// What one run of quellor-render was asked to do, as the command line said it.
struct RenderSettings
{
    struct Override
    {
        juce::String parameterId;
        float value = 0.0f; // in the parameter's own unit
    };

    juce::StringArray inputs;     // files or folders
    juce::String output;          // file, or folder for several inputs; empty: beside the input
    juce::String preset;          // empty: the parameters' defaults
    std::vector<Override> overrides;
    juce::String key;             // file the detector hears instead of each input; empty: none
    bool listen = false;          // write what the detector hears instead of the gated take
    juce::String plot;            // PNG file; empty: no plot
    int plotWidth = 1200, plotHeight = 500;
    int bitDepth = 0;             // 0: the input's
    bool keepLatency = false;
    bool overwrite = false;
    bool listPresets = false;
    bool help = false;
    bool version = false;
    juce::String demo;            // file to write the generated demo input into
};

} // namespace qo::plugins::quellor
