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

// Holds the lookups of one form and one datafile, so that filling it for
// record after record does only the filling.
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

    // The failure of the last calculation that failed (its value is left
    // empty), or "".
    const std::string& error() const { return error_; }

private:
    void WorkOutVariables();
    std::string Evaluate(std::string expression);
    int Field(std::string_view name) const;
    int Variable(std::string_view name) const;

    Program& p_;
    FormText& form_;
    std::vector<std::string> fieldNames_;  // [f - 1]: field f in capitals
    std::vector<bool> dateField_;          // [f - 1]
    std::vector<bool> dateVariable_;       // [k]: the expression holds "$DATE:"
    std::unordered_map<std::string_view, int> fields_;     // name: the first field of that name
    std::unordered_map<std::string_view, int> variables_;  // name: the first variable of that name
    int32_t today_ = 0;
    std::string error_;
};

}  // namespace vora
