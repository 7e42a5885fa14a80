// Filling a read form with one record: the form variables worked out, then
// every placeholder of the text replaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vora {

struct Program;
struct FormText;

// Holds the lookups of one form and one datafile, and the form's text cut
// into what stays and what is filled in, so that filling it for record
// after record does only the filling. The form's text must not change while
// the merger is in use.
class FormMerger {
public:
    FormMerger(Program& p, FormText& form);

    // The form filled with the record in the field values, into `out`.
    //  - Variables in order: in the expression, [FIELD] is the field's value
    //    (a date field's as its day number; "$" and "," left out, as field
    //    calculations read them), [$DATE] today's day number, [NAME] of an
    //    earlier variable its value (as a day number when that one is a
    //    date). An expression holding "$DATE:" gives a day number, shown
    //    as a date in the date format.
    //  - Text: [VARIABLE] is the value cut or padded to the placeholder's
    //    width, [$DATE] today's date, [FIELD] the whole value where the
    //    placeholder is as long or followed by enough blanks to take it
    //    (padded, or overwriting the blanks), otherwise the value trimmed;
    //    [!NAME] is always the trimmed value. Variables come before fields
    //    of the same name; anything else in brackets stays as it is.
    // Each text is scanned once: a value that looks like a placeholder, or
    // holds "$DATE:", is put in as it stands and never replaced again.
    void Fill(std::string& out);

    // The stored record the fills after it are made with, as SplitRecord
    // puts it in the field values. A form without variables reads the
    // values where they stand in `record`, which must stay in place until
    // the next UseRecord, and the field values are left as they are; a form
    // with variables has the record split into the field values, which its
    // calculations read. The fields must not change while it is in use.
    void UseRecord(std::string_view record);

    // The failure of the last calculation that failed (its value is left
    // empty), or "".
    const std::string& error() const { return Error_; }

private:
    // A run of the text as written, or a placeholder and what fills it.
    struct Piece {
        enum class Kind : uint8_t { Text, Field, FieldTrimmed, Variable, VariableTrimmed, Today };
        Kind Kind = Kind::Text;
        int Index = 0;      // the field (from 1) or the variable (from 0)
        size_t From = 0;    // where in the text the run or the placeholder starts
        size_t Length = 0;  // its length (a placeholder's width)
        size_t BlanksAfter = 0;  // a field's: the blanks that follow it in the text
    };
    template <typename ValueOf>
    void FillWith(std::string& out, ValueOf valueOf);
    void CutText();
    void WorkOutVariables();
    std::string Evaluate(std::string expression);
    int Field(std::string_view name) const;
    int Variable(std::string_view name) const;
    int32_t Today();

    Program& P_;
    FormText& Form_;
    std::vector<std::string> FieldNames_;  // [f - 1]: field f in capitals
    std::vector<bool> DateField_;          // [f - 1]
    std::vector<bool> DateVariable_;       // [k]: the expression holds "$DATE:"
    std::unordered_map<std::string_view, int> Fields_;     // name: the first field of that name
    std::unordered_map<std::string_view, int> Variables_;  // name: the first variable of that name
    std::vector<Piece> Pieces_;
    struct Slice {
        size_t Start = 0, Width = 0;
    };
    std::vector<Slice> Slices_;  // [f - 1]: where field f lies in the record
    size_t Reach_ = 0;           // a record this long holds every field whole
    size_t RecordMost_ = 0;      // the most a fill from a record takes, [$DATE] aside
    size_t TodayPieces_ = 0;
    std::string_view Record_;  // UseRecord's record, read where it stands
    bool FromRecord_ = false;
    std::string Split_;  // UseRecord's record, for SplitRecord
    int32_t Today_ = 0;
    bool HaveToday_ = false;  // today_ is worked out once a fill, when a form asks for it
    std::string Error_;
};

}  // namespace vora
