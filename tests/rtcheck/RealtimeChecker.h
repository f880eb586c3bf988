#pragma once

#include <memory>
#include <string>
#include <vector>

struct link_map;

namespace qo::test
{
namespace rtcheck
{
    struct Recording;
}

// Catches what a real-time thread must never do (allocate or free memory, lock,
// wait, sleep, open, read or write files) while it runs inside a Scope, and
// reports each such call that the guest module (the plug-in) made, with its stack.
class RealtimeChecker final
{
public:
    struct Violation
    {
        std::string call;
        std::string caller; // the guest's function that made it
        std::string stack;  // one frame a line, innermost first
        int count;          // scopes and calls that made it along the same stack
    };

    // The guest is the module that holds this address.
    explicit RealtimeChecker (const void* addressInGuest);
    ~RealtimeChecker();

    // Accepts a call that the guest's framework makes by design, when the
    // guest's innermost functions on its stack start with these names, in order.
    void allow (std::string call, std::vector<std::string> callerPrefixes);

    // The calling thread is inside the guest's real-time call while this lives.
    class Scope final
    {
    public:
        explicit Scope (RealtimeChecker&);
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        RealtimeChecker& checker;
        const void* opener;
    };

    const std::vector<Violation>& getViolations() const noexcept { return violations; }

    // Every violation with its stack, for a failure message.
    std::string describe() const;

    RealtimeChecker (const RealtimeChecker&) = delete;
    RealtimeChecker& operator= (const RealtimeChecker&) = delete;

private:
    struct Allowance
    {
        std::string call;
        std::vector<std::string> callerPrefixes;
    };

    void examine (const void* opener);
    void add (Violation violation);

    std::unique_ptr<rtcheck::Recording> recording;
    const link_map* guest;
    std::vector<Allowance> allowances;
    std::vector<Violation> violations;
};

} // namespace qo::test
