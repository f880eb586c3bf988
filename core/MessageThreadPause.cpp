/*
 * Takes the message manager's lock from another thread under a time limit: a helper thread waits
 * beside the blocking attempt and aborts it when the limit passes first.
 */
#include "MessageThreadPause.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qo::core
{

bool MessageThreadPause::isNeeded()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && ! messageManager->isThisTheMessageThread()
        && ! messageManager->currentThreadHasLockedMessageManager();
}

MessageThreadPause::MessageThreadPause (std::chrono::milliseconds limit)
{
    std::mutex mutex;
    std::condition_variable settledChanged;
    bool settled = false;

    // The framework's lock waits without a limit; abort() is its way out.
    std::thread giveUp ([&]
    {
        std::unique_lock waiting (mutex);
        if (! settledChanged.wait_for (waiting, limit, [&] { return settled; }))
            lock.abort();
    });

    held = lock.tryEnter();

    {
        // Set under the mutex: otherwise the helper could test the flag, miss the notification and
        // sleep out the whole limit.
        const std::scoped_lock done (mutex);
        settled = true;
    }
    settledChanged.notify_one();
    giveUp.join();
}

MessageThreadPause::~MessageThreadPause()
{
    if (held)
        lock.exit();
}

} // namespace qo::core
