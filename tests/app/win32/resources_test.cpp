// The resource script compiled into this suite is the program's own: its version block, US English
// in UTF-16, a manifest that declares nothing, and the application icon.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "larkspur_version.h"

namespace {

// Loads the version resource of the running test executable before each test. The pointers
// VerQueryValueA hands out lead into block_, so they hold only while the fixture lives and block_
// is not resized.
class VersionBlock : public ::testing::Test {
protected:
    void SetUp() override {
        char path[MAX_PATH] = "";
        // A null module means the running executable, so the block read below is the one linked
        // into this suite.
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        DWORD ignored = 0;
        // The size is 0 when there is no version resource; block_ then stays empty and the
        // assertion stops the test before any query.
        block_.resize(GetFileVersionInfoSizeA(path, &ignored));
        ASSERT_FALSE(block_.empty()) << "no version resource";
        ASSERT_TRUE(GetFileVersionInfoA(path, 0, static_cast<DWORD>(block_.size()), block_.data()));
    }

    std::string String(const char* name) {
        char* value = nullptr;
        UINT length = 0;
        // The key is language and code page in hex: 0409 is 1033 and 04B0 is 1200, the same pair
        // the Translation entry must hold.
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueA(block_.data(), path.c_str(), reinterpret_cast<void**>(&value),
                            &length)) {
            // A failed lookup leaves no text to return, so this marker shows up in the comparison
            // instead.
            return "(missing)";
        }
        return value;
    }

    std::vector<char> block_;
};

TEST_F(VersionBlock, StringsInUsEnglishUtf16) {
    const struct {
        const char* name;
        const char* value;
    } expected[] = {
        {"FileVersion", LARKSPUR_VERSION_RESOURCE_TEXT},
        {"ProductVersion", LARKSPUR_VERSION_RESOURCE_TEXT},
        {"FileDescription", "Larkspur MFC Application"},
        {"ProductName", "Larkspur Application"},
        {"InternalName", "Larkspur"},
        {"OriginalFilename", "Larkspur.EXE"},
    };
    for (const auto& string : expected) {
        EXPECT_EQ(String(string.name), string.value) << string.name;
    }

    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block_.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are two WORDs, so the resource must list exactly one language and code page pair.
    ASSERT_EQ(length, 4U);
    EXPECT_EQ(translation[0], 1033);
    EXPECT_EQ(translation[1], 1200);
}

TEST_F(VersionBlock, FixedVersionsMatchTheTexts) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two 16-bit parts, high part first: 0x00010002 and 0x00030004 give "1, 2, 3,
    // 4".
    const auto asText = [](DWORD high, DWORD low) {
        return std::to_string(HIWORD(high)) + ", " + std::to_string(LOWORD(high)) + ", " +
               std::to_string(HIWORD(low)) + ", " + std::to_string(LOWORD(low));
    };
    EXPECT_EQ(asText(fixed->dwFileVersionMS, fixed->dwFileVersionLS), String("FileVersion"));
    EXPECT_EQ(asText(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
              String("ProductVersion"));
}

TEST(Manifest, DeclaresNoDependencyAndNoExecutionLevel) {
    const HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    // Resource data carries no terminating zero, so the length has to come from SizeofResource.
    const std::string manifest(bytes, SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("<assembly"), std::string::npos);
    EXPECT_EQ(manifest.find("dependency"), std::string::npos);
    EXPECT_EQ(manifest.find("trustInfo"), std::string::npos);
}

// RT_GROUP_ICON, in the form the ANSI calls take.
const LPCSTR kGroupIcon = MAKEINTRESOURCEA(14);

BOOL CALLBACK KeepFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR first) {
    *reinterpret_cast<std::string*>(first) = IS_INTRESOURCE(name) ? "#" : name;
    return FALSE;
}

// Explorer shows a program's first icon group; the bar window's icon 128 must stay absent.
TEST(Icons, TheApplicationIconComesFirstAndTheBarWindowHasNone) {
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128)), nullptr);

    std::string first;
    EnumResourceNamesA(nullptr, kGroupIcon, KeepFirstName, reinterpret_cast<LONG_PTR>(&first));
    EXPECT_EQ(first, "LARKSPUR");

    // The group's directory: three WORDs, then a 14-byte entry per picture, its width first
    // (0 for 256 pixels).
    const HRSRC group = FindResourceA(nullptr, "LARKSPUR", kGroupIcon);
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    const auto count = static_cast<WORD>(bytes[4] | (bytes[5] << 8));
    ASSERT_EQ(SizeofResource(nullptr, group), 6U + count * 14U);
    std::vector<int> widths;
    for (WORD i = 0; i < count; ++i) {
        widths.push_back(bytes[6 + i * 14] == 0 ? 256 : bytes[6 + i * 14]);
    }
    EXPECT_EQ(widths, (std::vector<int>{16, 24, 32, 48, 256}));
}

}  // namespace
