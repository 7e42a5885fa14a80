// The TransferFile (NAME.XFR): the target datafile of F7 and the pairs of
// field names that say which field goes where. Users write it by hand, so it
// is read leniently: LF or CR LF line ends, a missing last line end, blank
// lines, blanks around items and UTF-8 text are all taken in their stride.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vora {

// One pair: a field of the open datafile and the target field it fills.
struct TransferPair {
    std::string Source;
    std::string Target;
};

struct TransferMap {
    std::string Target;               // the target datafile, a path allowed, without extension
    std::vector<TransferPair> Pairs;  // empty: fields are matched by name
    int IgnoredPairs = 0;             // pairs past the limit, not read
    int Unmapped = 0;                 // characters code page 437 lacks, each read as "?"
};

// Reads the items of a TransferFile: the target name, then pairs of names,
// at most `maxPairs` of them (a last pair without its target counts as a
// pair with an empty target). Returns nullopt when there is no target name.
std::optional<TransferMap> ParseTransferFile(std::string_view bytes, int maxPairs);

// A field name compared the way transfers compare them: without regard to
// case and to blanks around it. A name of the TransferFile also matches
// when only its leading "@" and "#" marks differ.
bool SameFieldName(std::string_view fieldName, std::string_view givenName);

}  // namespace vora
