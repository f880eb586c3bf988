#include "core/platform/Platform.h"

#include <gtest/gtest.h>

#include <thread>

// Runs on every system the diagnostics build for, each with its own signal.
namespace
{
namespace platform = qo::core::platform;

TEST (DiagnosticsPlatform, StopSignalStaysSetUntilReset)
{
    platform::StopSignal stop;
    EXPECT_FALSE (stop.wait (10));

    // Signalled before anyone waits: the next wait must still see it, and so must later ones.
    stop.signal();
    EXPECT_TRUE (stop.wait (5000));
    EXPECT_TRUE (stop.wait (5000));

    stop.reset();
    EXPECT_FALSE (stop.wait (10));

    std::thread signaller ([&] { stop.signal(); });
    EXPECT_TRUE (stop.wait (5000));
    signaller.join();
}

} // namespace
