// What Windows reads from the programs before they run: the version resource that
// Explorer's properties show, and the application manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/windows/wide_text.h"

namespace relevel {
namespace {

// Each test runs once per program name, given without its extension; SetUp makes the full path. A
// failed ASSERT there keeps the test body from running.
class ProgramResources : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* dir = std::getenv("RELEVEL_BIN_DIR");
        ASSERT_NE(dir, nullptr) << "RELEVEL_BIN_DIR names the build's folder";
        program = widen(std::string(dir) + "/" + GetParam() + ".exe");
    }
    std::wstring program;
};

TEST_P(ProgramResources, CarryTheirVersion) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource: " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
    // The key names a string table by language and code page, so a table under another pair is not
    // found. A missing entry gives an empty string, which then fails the comparison. The text
    // found lies inside info, which must outlive the call; narrow's result is returned as a string
    // of its own.
    auto value = [&](const wchar_t* name) {
        void* text = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(info.data(), key.c_str(), &text, &length) || length == 0) return std::string();
        return narrow(static_cast<const wchar_t*>(text));
    };
    EXPECT_EQ(value(L"ProductVersion"), RELEVEL_VERSION);
    EXPECT_EQ(value(L"OriginalFilename"), std::string(GetParam()) + ".exe");
    EXPECT_EQ(value(L"ProductName"), "relevel");
    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &fixed, &length));
    // The root block is the fixed, binary part of the resource; this pointer too leads into info.
    const auto* version = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(version->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_P(ProgramResources, CarryTheirApplicationManifest) {
    // Mapped as data: the program's code is not run, only its resources are read.
    const HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr) << GetLastError();
    const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no manifest of the process (RT_MANIFEST 1)";
    const HGLOBAL loaded = LoadResource(image, found);
    // Copied with its explicit size, as resource data need not end in a zero, and before
    // FreeLibrary, which unmaps the memory LockResource points to.
    const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                               SizeofResource(image, found));
    FreeLibrary(image);
    EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(R"(WindowsSettings">true</longPathAware>)"), std::string::npos);
    EXPECT_NE(manifest.find(R"(WindowsSettings">UTF-8</activeCodePage>)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramResources,
                         ::testing::Values("relevel", "wclevels", "sample-bbs"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "sample-bbs" becomes "samplebbs".
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace relevel
