// What the program and its library import when they load. Windows looks for a library
// that is not one of its known system libraries in the program's own folder first, so a
// copy planted beside the program (a download folder) would be loaded: only known
// system libraries may be imported; anything else is loaded at run time from System32.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pd {
namespace {

// The names in the import table of a 64-bit PE file, as written there; nothing when the
// file can't be read or is no such file.
std::vector<std::string> ImportedLibraries(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at = [&](std::size_t offset, std::size_t size) -> const char* {
    return offset <= image.size() && size <= image.size() - offset ? image.data() + offset : nullptr;
  };
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return {};
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(
      at(static_cast<std::size_t>(dos->e_lfanew), sizeof(IMAGE_NT_HEADERS64)));
  if (!nt || nt->Signature != IMAGE_NT_SIGNATURE ||
      nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
    return {};
  const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      at(static_cast<std::size_t>(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
             nt->FileHeader.SizeOfOptionalHeader,
         sizeof(IMAGE_SECTION_HEADER) * nt->FileHeader.NumberOfSections));
  if (!sections) return {};
  auto fileOffset = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
      const auto& s = sections[i];
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return image.size();
  };
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> names;
  for (std::size_t offset = fileOffset(dir.VirtualAddress);; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
        at(offset, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
    if (!d || d->Name == 0) break;
    const char* name = at(fileOffset(d->Name), 1);
    if (!name) break;
    names.emplace_back(name, strnlen(name, image.data() + image.size() - name));
  }
  return names;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

TEST(Imports, OnlyKnownSystemLibrariesAreImported) {
  // The known system libraries of Windows 10 and 11 that the two may use, plus comctl32,
  // which the manifest binds to the side-by-side assembly (looked up before the folder).
  const std::vector<std::string> allowed = {
      "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll",
      "msvcrt.dll",   "ole32.dll",    "oleaut32.dll", "shell32.dll", "shlwapi.dll",
      "user32.dll",   "psapi.dll",    "imm32.dll"};
  const char* exe = std::getenv("PINDRAKE_EXE");
  ASSERT_TRUE(exe) << "PINDRAKE_EXE names the program";
  std::string folder(exe);
  folder.resize(folder.find_last_of("\\/") + 1);
  for (const std::string& file : {std::string(exe), folder + "Webvisit.dll"}) {
    SCOPED_TRACE(file);
    std::vector<std::string> names = ImportedLibraries(file);
    ASSERT_FALSE(names.empty()) << "no import table read";
    EXPECT_NE(std::find(names.begin(), names.end(), "KERNEL32.dll"), names.end());
    for (const std::string& name : names) {
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), Lower(name)), allowed.end())
          << name << " is imported but is no known system library";
    }
  }
}

}  // namespace
}  // namespace pd
