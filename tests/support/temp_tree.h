// A temporary directory tree for file tests, removed when the test ends; the
// current directory and the drive table are put back then too.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "support/file_faults.h"

namespace vora::testing {

class TempTree {
public:
    TempTree() : startDir_(std::filesystem::current_path()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vora-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        root_ = std::filesystem::canonical(tmpl);
    }
    ~TempTree() {
        std::filesystem::current_path(startDir_);
        platform::SetDriveTableForTesting(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Absolute host path of a name inside the tree (no trailing "/").
    std::string Path(const std::string& rel) const { return (root_ / rel).string(); }
    void Dir(const std::string& rel) const { std::filesystem::create_directories(root_ / rel); }
    void File(const std::string& rel, const std::string& data = "x") const {
        std::ofstream(root_ / rel, std::ios::binary) << data;
    }
    std::optional<std::string> Read(const std::string& rel) const { return platform::ReadWholeFile(Path(rel)); }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(root_ / rel); }
    void Enter(const std::string& rel) const { std::filesystem::current_path(root_ / rel); }
    // Removes everything inside the tree, which stays.
    void Clear() const {
        for (const auto& e : std::filesystem::directory_iterator(root_)) std::filesystem::remove_all(e.path());
    }

private:
    std::filesystem::path startDir_;
    std::filesystem::path root_;
};

}  // namespace vora::testing
