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
    TempTree() : StartDir_(std::filesystem::current_path()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vora-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        Root_ = std::filesystem::canonical(tmpl);
    }
    ~TempTree() {
        std::filesystem::current_path(StartDir_);
        platform::SetDriveTableForTesting(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(Root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& Root() const { return Root_; }
    // Absolute host path of a name inside the tree (no trailing "/").
    std::string Path(const std::string& rel) const { return (Root_ / rel).string(); }
    void Dir(const std::string& rel) const { std::filesystem::create_directories(Root_ / rel); }
    void File(const std::string& rel, const std::string& data = "x") const {
        std::ofstream(Root_ / rel, std::ios::binary) << data;
    }
    std::optional<std::string> Read(const std::string& rel) const { return platform::ReadWholeFile(Path(rel)); }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(Root_ / rel); }
    void Enter(const std::string& rel) const { std::filesystem::current_path(Root_ / rel); }
    // Removes everything inside the tree, which stays.
    void Clear() const {
        for (const auto& e : std::filesystem::directory_iterator(Root_)) std::filesystem::remove_all(e.path());
    }

private:
    std::filesystem::path StartDir_;
    std::filesystem::path Root_;
};

}  // namespace vora::testing
