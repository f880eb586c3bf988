#include "LoadBundle.h"
#include "TestedBundles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// A loaded plug-in with no window open costs next to nothing: the threads it
// starts sleep until a message, a timer or an X event needs them, and they
// stop at once when it is unloaded.
namespace
{
std::set<int> threadsOfThisProcess()
{
    std::set<int> ids;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
        ids.insert (entry.getFile().getFileName().getIntValue());
    return ids;
}

// How often the threads went to sleep so far, each time after a wake-up (a
// busy machine's preemptions not counted), the ones that ended left out.
long sleepsOf (const std::set<int>& threads)
{
    long total = 0;
    for (const auto id : threads)
    {
        std::ifstream status ("/proc/self/task/" + std::to_string (id) + "/status");
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol (line.substr (line.find (':') + 1));
    }
    return total;
}

std::set<int> without (std::set<int> all, const std::set<int>& these)
{
    for (const auto id : these)
        all.erase (id);
    return all;
}

// The LV2 module in the barest host: loaded, instantiated with the features
// it requires and nothing else, so every thread that appears is its own
// (JUCE's LV2 hosting runs a worker thread that polls every millisecond).
class BareLv2Instance
{
public:
    explicit BareLv2Instance (const juce::File& bundle)
    {
        library = dlopen (bundle.getChildFile ("libQuellor.so").getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;

        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        options[0] = { LV2_OPTIONS_INSTANCE, 0, map (this, LV2_BUF_SIZE__maxBlockLength), sizeof (blockSize),
                       map (this, LV2_ATOM__Int), &blockSize };
        const LV2_Feature mapFeature { LV2_URID__map, &uridMap };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* const features[] { &mapFeature, &optionsFeature, &bounded, nullptr };
        const auto path = bundle.getFullPathName() + "/";
        handle = descriptor->instantiate (descriptor, 48000.0, path.toRawUTF8(), features);
    }

    ~BareLv2Instance()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);
        if (library != nullptr)
            dlclose (library);
    }

    bool isLoaded() const { return handle != nullptr; }

    BareLv2Instance (const BareLv2Instance&) = delete;
    BareLv2Instance& operator= (const BareLv2Instance&) = delete;

private:
    static LV2_URID map (LV2_URID_Map_Handle self, const char* uri)
    {
        auto& uris = static_cast<BareLv2Instance*> (self)->uris;
        auto found = std::find (uris.begin(), uris.end(), uri);
        if (found == uris.end())
            found = uris.insert (uris.end(), uri);
        return static_cast<LV2_URID> (found - uris.begin() + 1);
    }

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<std::string> uris;
    LV2_URID_Map uridMap { this, map };
    int32_t blockSize = 512;
    LV2_Options_Option options[2] {};
};

// The VST3 through JUCE's hosting, which gives it a run loop as hosts do.
struct HostedVst3
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance = loadBundle (format, testedVst3Bundle(), description);
};

struct IdleCase
{
    const char* format;
    // Loads it; unloads it when the result goes.
    std::function<std::shared_ptr<void>()> load;
};
} // namespace

// LV2 gives the plug-in no run loop, so JUCE's plug-in client runs a message
// thread of its own. That thread once polled and slept 1 ms in turn: some
// 2000 wake-ups in these 2 s. What is left, some 50: the watchdog's look once
// a second, the parameters' idle timer on the message thread a few times a
// second, and JUCE's timer thread, which looks every 100 ms at the latest
// while any timer runs.
TEST (PluginIdle, ThreadsSleepWithNoWindowOpenAndStopWhenUnloaded)
{
    const IdleCase cases[] = {
        { "LV2", [] () -> std::shared_ptr<void> {
              auto lv2 = std::make_shared<BareLv2Instance> (juce::File (testedLv2Bundle()));
              return lv2->isLoaded() ? lv2 : nullptr;
          } },
        { "VST3", [] () -> std::shared_ptr<void> {
              auto vst3 = std::make_shared<HostedVst3>();
              if (vst3->instance == nullptr)
                  return nullptr;
              vst3->instance->prepareToPlay (48000.0, 512);
              return vst3;
          } },
    };
    for (const auto& idle : cases)
    {
        SCOPED_TRACE (idle.format);
        const auto before = threadsOfThisProcess();
        auto loaded = idle.load();
        ASSERT_NE (loaded, nullptr);

        // What loading set going has settled.
        std::this_thread::sleep_for (std::chrono::milliseconds (1000));
        const auto started = without (threadsOfThisProcess(), before);
        ASSERT_FALSE (started.empty()) << "no thread of the plug-in's own to watch";
        const auto sleepsAtStart = sleepsOf (started);
        std::this_thread::sleep_for (std::chrono::seconds (2));
        const auto wakeUps = sleepsOf (started) - sleepsAtStart;
        std::cout << idle.format << ": " << started.size() << " threads of its own, " << wakeUps
                  << " wake-ups in 2 s idle" << std::endl;
        EXPECT_LE (wakeUps, 100);

        const auto unloadStart = std::chrono::steady_clock::now();
        loaded = nullptr;
        const auto unloadTime = std::chrono::steady_clock::now() - unloadStart;
        std::cout << idle.format << ": unloaded in "
                  << std::chrono::duration<double, std::milli> (unloadTime).count() << " ms" << std::endl;
        // A thread that sleeps until its next message would hang here, were
        // it not woken to stop.
        EXPECT_LT (unloadTime, std::chrono::milliseconds (500));
        EXPECT_EQ (without (started, threadsOfThisProcess()), started) << "threads of the plug-in still run";
    }
}
