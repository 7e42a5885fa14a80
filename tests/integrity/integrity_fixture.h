// A small datafile in a temporary directory, and the checks that its records
// are either as they were or as an operation meant them to be.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace vora::integrity {

constexpr int RecordLength = 20;

inline std::string Field(const std::string& v) {
    std::string s = v;
    s.resize(10, ' ');
    return s;
}

// `s` written `n` times (a key script that repeats a step).
inline std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// T.SCR: NAME: and CITY:, 10 characters each.
inline const char* const ScreenFile = "3500,\"T\",1,30,2\r\n\"NAME:\",10,3,5,\"\"\r\n\"CITY:\",10,4,5,\"\"\r\n\x1A";

inline std::string Record(int i) { return Field("NAME" + std::to_string(i)) + Field("CITY" + std::to_string(i)); }

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The records as a reader counts them: whole records, blank tail removed.
inline std::vector<std::string> StoredRecords(const std::filesystem::path& qbx) {
    std::string bytes = ReadFile(qbx);
    std::vector<std::string> records;
    for (size_t off = 0; off + RecordLength <= bytes.size(); off += RecordLength)
        records.push_back(bytes.substr(off, RecordLength));
    while (!records.empty() && records.back().find_first_not_of(std::string(" \0", 2)) == std::string::npos)
        records.pop_back();
    return records;
}

struct Datafile {
    testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();
    int Count;

    explicit Datafile(int records) : Count(records) {
        std::ofstream(Dir / "T.SCR", std::ios::binary) << ScreenFile;
        std::ofstream qbx(Dir / "T.QBX", std::ios::binary);
        for (int i = 1; i <= records; ++i) qbx << Record(i);
    }
    std::vector<std::string> Records() const { return StoredRecords(Dir / "T.QBX"); }
};

}  // namespace vora::integrity
