/*
 * Reads the function symbols of a 64-bit ELF file once, at construction, then answers address
 * lookups from memory. The constructor goes from file header to section headers to a symbol table
 * and its string table, and leaves a list sorted by start address. Lookups binary-search that list
 * and demangle only the name they return. A file that can't be read or parsed leaves the list
 * empty, so every lookup gives an empty string.
 */
#include "SymbolTable.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>

#include <cxxabi.h>
#include <elf.h>

namespace qo::test::rtcheck
{

namespace
{
    template <typename Record>
    std::vector<Record> readRecords (std::ifstream& file, std::uint64_t offset, std::uint64_t size)
    {
        std::vector<Record> records (static_cast<std::size_t> (size / sizeof (Record)));
        file.seekg (static_cast<std::streamoff> (offset));
        file.read (reinterpret_cast<char*> (records.data()), static_cast<std::streamsize> (records.size() * sizeof (Record)));
        // A short read sets the stream's fail state, which also makes later calls on the same
        // stream return nothing.
        return file ? records : std::vector<Record> {};
    }
} // namespace

SymbolTable::SymbolTable (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    Elf64_Ehdr header {};
    file.read (reinterpret_cast<char*> (&header), sizeof header);
    if (! file || std::string_view (reinterpret_cast<const char*> (header.e_ident), SELFMAG) != ELFMAG
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof (Elf64_Shdr))
        return;

    const auto sections = readRecords<Elf64_Shdr> (file, header.e_shoff, std::uint64_t { header.e_shnum } * sizeof (Elf64_Shdr));

    // The full table when the file has one, else the exported names.
    const auto tableOf = [&sections] (std::uint32_t type)
    {
        return std::find_if (sections.begin(), sections.end(), [type] (const auto& s) { return s.sh_type == type; });
    };
    auto table = tableOf (SHT_SYMTAB);
    if (table == sections.end())
        table = tableOf (SHT_DYNSYM);
    // For a symbol table, sh_link is the section index of its string table.
    if (table == sections.end() || table->sh_link >= sections.size())
        return;

    const auto& stringSection = sections[table->sh_link];
    const auto strings = readRecords<char> (file, stringSection.sh_offset, stringSection.sh_size);
    // Imported functions have value 0 here, and a function of size 0 could contain no address.
    for (const auto& symbol : readRecords<Elf64_Sym> (file, table->sh_offset, table->sh_size))
        if (ELF64_ST_TYPE (symbol.st_info) == STT_FUNC && symbol.st_value != 0 && symbol.st_size != 0
            && symbol.st_name < strings.size())
            symbols.push_back ({ symbol.st_value, symbol.st_size, strings.data() + symbol.st_name });

    std::sort (symbols.begin(), symbols.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
}

std::string SymbolTable::functionAt (std::uintptr_t address) const
{
    // With functions at 0x100 (size 0x20) and 0x200, address 0x110 finds 0x200 and steps back to
    // 0x100; 0x150 does too, but lies past its end at 0x120.
    auto next = std::upper_bound (symbols.begin(), symbols.end(), address,
                                  [] (std::uintptr_t a, const Symbol& s) { return a < s.start; });
    if (next == symbols.begin())
        return {};

    const auto& symbol = *std::prev (next);
    if (address >= symbol.start + symbol.size)
        return {};

    int status = 0;
    // The demangler allocates with malloc, hence free. Plain C names fail to demangle and are
    // returned as stored.
    const std::unique_ptr<char, decltype (&std::free)> demangled (
        abi::__cxa_demangle (symbol.name.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? std::string (demangled.get()) : symbol.name;
}

} // namespace qo::test::rtcheck
