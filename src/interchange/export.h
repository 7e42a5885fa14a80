// Export: records written as lines of comma-delimited text (DelimitedText),
// always appended to the target file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/delimited_text.h"
#include "platform/text_encoding.h"
#include "program/control.h"

namespace vora {

struct Program;
struct FieldTable;

// Fields 1..FieldCount of `t`.
std::vector<int> AllFields(const FieldTable& t);

// The places of `fields` in the records of `t`, in that order; numbers that
// name no field are left out. Found once for a pass over the records.
std::vector<FieldPlace> PlacesOf(const FieldTable& t, const std::vector<int>& fields);

// Appends the export line of `record` (the fields joined at their widths)
// with the values of `fields`, in that order.
void AppendRecordLine(std::string& out, const FieldTable& t, std::string_view record, const std::vector<int>& fields,
                      platform::Charset charset = platform::Charset::Cp437);
void AppendRecordLine(std::string& out, std::string_view record, const std::vector<FieldPlace>& places,
                      platform::Charset charset);

// Alt-F7 and the Records menu's "Export": asks " Export (C)urrent or (A)ll
// matching records : " and runs the export chosen.
Next ExportCommand(Program& p);

// "C": the record on screen as one line, to a file asked for (created when
// missing); the file is closed again.
Next ExportCurrentRecord(Program& p);

// "A": every record matching the current query, in record order, to one
// file asked for once the first match is found (none: nothing is asked).
// Ends on the empty new record.
Next ExportAllMatching(Program& p);

// When `name` exists: " File Exists ! (A)ppend, (O)verwrite, or (ESC)ape ? ".
// False to cancel; `overwrite` tells that the file is to be replaced.
bool AskAppendOverwrite(Program& p, const std::string& name, bool& overwrite);

// The report menu's "Export": `records` (record numbers, in the report's
// order) with the values of `fields` (the report's fields).
void ExportRecordSet(Program& p, const std::vector<int>& records, const std::vector<int>& fields);

}  // namespace vora
