#include <chrono>
#include <mutex>
#include <thread>

#include <unistd.h>

// A stand-in guest module for the checker's own tests: each function does one
// thing a real-time thread must not do, across a module boundary as a plug-in would.
extern "C"
{
int* volatile kept = nullptr; // keeps the allocation from being optimised away

void plantedAllocation()
{
    kept = new int (1);
    delete kept;
}

void plantedLock()
{
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock (mutex);
}

void plantedSleep()
{
    std::this_thread::sleep_for (std::chrono::microseconds (1));
}

void plantedWrite()
{
    [[maybe_unused]] const auto written = write (-1, "", 0);
}
}
