#include "RealtimeChecker.h"

#include "Recording.h"
#include "SymbolTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

#include <dlfcn.h>
#include <link.h>

namespace qo::test
{

namespace
{
    const link_map* moduleOf (const void* address)
    {
        Dl_info info;
        link_map* module = nullptr;
        return dladdr1 (address, &info, reinterpret_cast<void**> (&module), RTLD_DL_LINKMAP) != 0 ? module : nullptr;
    }

    // Anything of this library marks its own frames (the hooks) in a stack.
    const char anchor = 0;

    // The main program's entry has no name.
    std::string pathOf (const link_map& module)
    {
        return module.l_name[0] != '\0' ? module.l_name : "/proc/self/exe";
    }

    std::string fileNameOf (const link_map& module)
    {
        const auto path = module.l_name[0] != '\0' ? std::string (module.l_name) : program_invocation_name;
        return path.substr (path.find_last_of ('/') + 1);
    }

    const rtcheck::SymbolTable& symbolsOf (const std::string& path)
    {
        static std::map<std::string, rtcheck::SymbolTable> tables;
        auto table = tables.find (path);
        if (table == tables.end())
            table = tables.emplace (path, rtcheck::SymbolTable (path)).first;
        return table->second;
    }

    // A return address points after its call; one byte back is the call itself.
    std::string functionAt (const link_map& module, const void* returnAddress)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (returnAddress) - 1;
        return symbolsOf (pathOf (module)).functionAt (address - module.l_addr);
    }

    // Module plus offset, which addr2line resolves, then the function if known.
    std::string describeFrame (const void* returnAddress)
    {
        const auto* module = moduleOf (returnAddress);
        if (module == nullptr)
            return "    ?? " + std::to_string (reinterpret_cast<std::uintptr_t> (returnAddress)) + "\n";

        char offset[32];
        std::snprintf (offset, sizeof offset, "+0x%zx", reinterpret_cast<std::uintptr_t> (returnAddress) - module->l_addr);
        const auto function = functionAt (*module, returnAddress);
        return "    " + fileNameOf (*module) + offset + (function.empty() ? "" : " " + function) + "\n";
    }
} // namespace

RealtimeChecker::RealtimeChecker (const void* addressInGuest)
    : recording (std::make_unique<rtcheck::Recording>()),
      guest (moduleOf (addressInGuest))
{
}

RealtimeChecker::~RealtimeChecker() = default;

void RealtimeChecker::allow (std::string call, std::vector<std::string> callerPrefixes)
{
    allowances.push_back ({ std::move (call), std::move (callerPrefixes) });
}

RealtimeChecker::Scope::Scope (RealtimeChecker& owner)
    : checker (owner),
      opener (__builtin_return_address (0))
{
    checker.recording->count = 0;
    checker.recording->lost = 0;
    rtcheck::recordInto (checker.recording.get());
}

RealtimeChecker::Scope::~Scope()
{
    rtcheck::recordInto (nullptr);
    checker.examine (opener);
}

// A call belongs to the nearest caller on its stack that is either the guest or
// the program that opened the scope; the libraries between them (the C and C++
// runtimes, whatever the guest uses) act on that caller's behalf. The program's
// own VST3 hosting code allocates and locks around the plug-in's process call:
// that is the host's business, so only the guest's calls are reported. A stack
// that reaches neither counts as the guest's, so a cut-off stack hides nothing.
void RealtimeChecker::examine (const void* opener)
{
    const auto* host = moduleOf (opener);
    const auto* self = moduleOf (&anchor);

    for (int e = 0; e < recording->count; ++e)
    {
        const auto& event = recording->events[static_cast<std::size_t> (e)];
        const auto frames = static_cast<std::size_t> (event.depth);

        std::size_t decider = 0;
        while (decider < frames)
        {
            const auto* module = moduleOf (event.frames[decider]);
            if (module == guest || module == host)
                break;
            ++decider;
        }

        if (decider < frames && moduleOf (event.frames[decider]) == host)
            continue;

        std::vector<std::string> callers; // the guest's functions, innermost first
        for (auto f = decider; f < frames; ++f)
        {
            const auto* module = moduleOf (event.frames[f]);
            if (module == host)
                break;
            if (module == guest)
                callers.push_back (functionAt (*guest, event.frames[f]));
        }

        const auto allowed = std::any_of (allowances.begin(), allowances.end(), [&] (const auto& a)
        {
            return a.call == event.call && a.callerPrefixes.size() <= callers.size()
                && std::equal (a.callerPrefixes.begin(), a.callerPrefixes.end(), callers.begin(),
                               [] (const auto& prefix, const auto& name) { return name.rfind (prefix, 0) == 0; });
        });
        if (allowed)
            continue;

        const auto caller = callers.empty() ? std::string() : callers.front();

        std::string stack;
        for (std::size_t f = 0; f < frames; ++f)
        {
            const auto* module = moduleOf (event.frames[f]);
            if (module == self)
                continue;

            stack += describeFrame (event.frames[f]);
            if (module == host)
                break;
        }

        add ({ event.call, caller, stack, 1 });
    }

    if (recording->lost > 0)
        add ({ "(unexamined)", {}, std::to_string (recording->lost) + " calls beyond the recording's room\n", 1 });
}

void RealtimeChecker::add (Violation violation)
{
    for (auto& known : violations)
    {
        if (known.call == violation.call && known.stack == violation.stack)
        {
            ++known.count;
            return;
        }
    }

    violations.push_back (std::move (violation));
}

std::string RealtimeChecker::describe() const
{
    std::string text;
    for (const auto& v : violations)
        text += v.call + " from " + (v.caller.empty() ? "an unknown function" : v.caller) + ", "
              + std::to_string (v.count) + " time(s):\n" + v.stack;
    return text;
}

} // namespace qo::test
