#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace lk {

// A folder of the running test's own under the temporary folder, removed when the test ends.
// ctest runs many test processes at once, and two checkouts may run their suites side by side, so
// a fixed name there is a file that another test rewrites under this one.
class ScratchFolder {
public:
    ScratchFolder() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string stem =
            std::string("larkspur-") + (test != nullptr ? test->name() : "test") + "-";
        std::random_device entropy;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::path(::testing::TempDir()) / (stem + std::to_string(entropy()));
            // Creating it is the claim: a folder that already exists is another test's.
            if (std::filesystem::create_directory(candidate)) {
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("no free scratch folder under " + ::testing::TempDir());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The path of `name` inside the folder, as a string for the APIs that take one.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace lk
