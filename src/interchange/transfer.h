// Transfer: the record on the data entry screen copied as a new record into
// another datafile, field by field, through the pairs of the open datafile's
// TransferFile or by equal field names. The target need not be open: its
// ScreenFile gives the field names and widths, and one record is written
// into its RecordFile. The record on screen is left as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/transfer_file.h"
#include "program/control.h"

namespace vora {

namespace platform {
class LockFile;
}

struct Program;
struct FieldTable;

// F7: through NAME.XFR when the open datafile has one, else as Shift-F7.
Next TransferCommand(Program& p);
// Shift-F7 and the Records menu's "Transfer F7": the target picked with the
// file picker, fields matched by name.
Next TransferSelectCommand(Program& p);

enum class TransferMode { Automatic, Interactive };

struct TransferResult {
    bool Written = false;  // a record was written (false: the user chose no target)
    std::string Note;      // what the user should know about the TransferFile, or empty
    std::string Target;    // the datafile written to, without extension
    int Record = 0;        // the number the record has there
};

// Chooses the target and the pairs and writes the record. Any file error
// (a missing or broken target, a failed write) beeps and starts again with
// the picker, until a record is written or the user picks nothing. The open
// datafile's count and screen are the caller's.
TransferResult TransferRecord(Program& p, TransferMode mode);

// Every field of `source` paired with its own name.
std::vector<TransferPair> PairsByName(const FieldTable& source);

// The target record: each target field gets the value of the last source
// field (in field order) that a pair leads to it, cut or padded to its width;
// the others are blank.
std::string BuildTransferRecord(const FieldTable& source, const FieldTable& target,
                                const std::vector<TransferPair>& pairs);

// Writes `record` into the RecordFile `base` + ".QBX" (created when missing)
// right after its last record: a blank tail (blanks and NULs, the counting
// rule) and a partial last record are cut off first, so the record goes into
// the first empty place and never shifts the records before it. Returns the
// record's number, or 0 (nothing written) when the file is full. Throws
// platform::IoError; a failed write leaves no part of the record behind.
int AppendTransferRecord(const std::string& base, std::string_view record);
// The same, holding `lock` for the datafile (nested when it is held already).
int AppendTransferRecord(const std::string& base, std::string_view record, platform::LockFile& lock);

}  // namespace vora
