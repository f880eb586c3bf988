// Arbitrary bytes lying in the preset folder as a user preset.

#include "FuzzedGate.h"

#include <cstdint>

using qo::fuzz::FuzzedGate;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& gate = FuzzedGate::get();
    auto& presets = gate.getProcessor().getPresetManager();
    const auto folder = presets.getPresetFolder();
    folder.createDirectory();
    FuzzedGate::require (folder.getChildFile ("Fuzzed.qopreset").replaceWithData (data, size), "the preset file is written");

    auto& bypass = *gate.getProcessor().getBypassParameter();
    const auto bypassBefore = bypass.getValue();
    const auto before = gate.snapshot();

    bool loaded = false;
    FuzzedGate::requireSmallHeap (size, [&] { loaded = static_cast<bool> (presets.loadPreset ("Fuzzed")); });

    if (! loaded)
    {
        FuzzedGate::require (gate.snapshot() == before, "a refused preset changes nothing");
        return 0;
    }

    gate.requireSaneParameters();
    FuzzedGate::require (bypass.getValue() == bypassBefore, "a preset leaves the bypass alone");
    FuzzedGate::require (presets.getCurrentPresetName() == "Fuzzed" && ! presets.isModified(), "a loaded preset is current and unmodified");

    // Flip the bypass now and then, so a preset that touched it would show.
    bypass.setValueNotifyingHost (bypassBefore < 0.5f ? 1.0f : 0.0f);
    return 0;
}
