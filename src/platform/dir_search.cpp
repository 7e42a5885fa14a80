/*
 * Lists a directory for a DOS pattern. SearchDirectory splits off the directory part, maps it to a
 * host path and reads it entry by entry. Each name must first pass the wildcard match, which
 * compares name and extension separately; only then is its kind looked up and tested against the
 * mask. What remains is sorted.
 */
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/disk.h"
#include "platform/files.h"

namespace vora::platform {
namespace {

unsigned char Folded(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// One part (name or extension) against its pattern.
bool MatchPart(std::string_view pattern, std::string_view part) {
    size_t at = 0;
    for (char pc : pattern) {
        // Whatever follows the star in this part is ignored, so "A*B" also accepts "AC".
        if (pc == '*') return true;
        if (pc == '?') {
            if (at < part.size()) ++at;  // at the end it matches nothing
            continue;
        }
        if (at >= part.size() || Folded(static_cast<unsigned char>(pc)) != Folded(static_cast<unsigned char>(part[at])))
            return false;
        ++at;
    }
    // The pattern is used up, so the part must be too: "AB?" accepts "AB" and "ABC" but not
    // "ABCD".
    return at == part.size();
}

// Splits at the last "."; "." and ".." are names without extension.
std::pair<std::string_view, std::string_view> NameAndExtension(std::string_view name) {
    if (name == "." || name == "..") return {name, {}};
    // "A.B.C" gives "A.B" and "C"; ".profile" gives an empty name and the extension "profile".
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool LessIgnoringCase(const DirEntry& a, const DirEntry& b) {
    auto less = [](char x, char y) { return Folded(static_cast<unsigned char>(x)) < Folded(static_cast<unsigned char>(y)); };
    if (std::lexicographical_compare(a.Name.begin(), a.Name.end(), b.Name.begin(), b.Name.end(), less)) return true;
    if (std::lexicographical_compare(b.Name.begin(), b.Name.end(), a.Name.begin(), a.Name.end(), less)) return false;
    // Names equal but for case are ordered by their bytes, so the result does not depend on the
    // order readdir gives.
    return a.Name < b.Name;
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
    auto [pn, pe] = NameAndExtension(pattern);
    auto [nn, ne] = NameAndExtension(name);
    // A pattern without a dot has an empty extension: "*" finds only names without one, "*.*"
    // finds both kinds.
    return MatchPart(pn, nn) && MatchPart(pe, ne);
}

std::vector<DirEntry> SearchDirectory(std::string_view pattern, uint8_t attributeMask) {
    size_t sep = pattern.find_last_of("/\\");
    std::string dir = sep == std::string_view::npos ? "." : std::string(pattern.substr(0, sep + 1));
    std::string_view wanted = sep == std::string_view::npos ? pattern : pattern.substr(sep + 1);
    std::string host = HostPath(dir);
    if (host.empty() || host.back() != '/') host.push_back('/');  // dir is never empty

    std::vector<DirEntry> found;
    DIR* d = opendir(host.c_str());
    if (!d) return found;
    const bool inRoot = IsRootDirectory(host);
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!MatchesDosPattern(wanted, name)) continue;
        uint8_t attr = 0;
        if (name == "." || name == "..") {
            if (inRoot) continue;
            attr = AttrDirectory;
        } else {
            struct stat st;
            // stat follows links, so a link counts as what it points to, and a dangling one is
            // skipped.
            if (stat((host + name).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                attr = AttrDirectory;
            } else if (S_ISREG(st.st_mode)) {
                attr = AttrArchive;
                if (access((host + name).c_str(), W_OK) != 0) attr |= AttrReadOnly;
            } else {
                continue;  // devices, sockets and pipes are not files to pick
            }
            if (name[0] == '.') attr |= AttrHidden;
        }
        const uint8_t special = AttrHidden | AttrSystem | AttrDirectory;
        // Each special bit needs its own permission: a hidden directory (0x12) with mask 0x10
        // leaves 0x02 and is skipped.
        if ((attr & special & ~attributeMask) != 0) continue;
        found.push_back({std::move(name), attr});
    }
    closedir(d);
    std::sort(found.begin(), found.end(), LessIgnoringCase);
    return found;
}

}  // namespace vora::platform
