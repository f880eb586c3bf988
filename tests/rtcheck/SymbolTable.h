#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qo::test::rtcheck
{

// The functions of one ELF file, hidden ones included, so that a stack through
// a plug-in names its own functions and not just module and offset.
class SymbolTable final
{
public:
    explicit SymbolTable (const std::string& path);

    // The demangled function containing an address of the file (relative to
    // where the module was loaded); empty when none does.
    std::string functionAt (std::uintptr_t address) const;

private:
    struct Symbol
    {
        std::uintptr_t start, size;
        std::string name;
    };

    std::vector<Symbol> symbols; // by start
};

} // namespace qo::test::rtcheck
