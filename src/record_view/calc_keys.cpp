/*
 * Runs field calculations for keys and for cursor movement, and a calculator that leaves the
 * fields alone. Field calculations go through RunCalculation, which turns a CalcError into a
 * message box, so callers carry on and redraw either way. Field 0 stands for all fields. Both key
 * handlers mark the record as changed and end by entering the current field again.
 */
#include "record_view/calc_keys.h"

#include <algorithm>
#include <string>

#include "calc/calculate_fields.h"
#include "calc/eval_expr.h"
#include "calc/money.h"
#include "calc/number_text.h"
#include "dates/dates.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "ui/message_box.h"

namespace vora {
namespace {

constexpr int MessageWidth = 76;  // the widest message a box shows

void Report(Program& p, const std::string& message) {
    std::string key;
    MessageBox(p, message.substr(0, MessageWidth), key, 0, BoxMode::Normal);
}

bool AnyCalculationOff(const Program& p) {
    const FieldTable& t = p.Fields;
    for (const FieldDef& f : t.Fields())
        if (f.CalcOff) return true;
    return false;
}

}  // namespace

bool RunCalculation(Program& p, int field) {
    try {
        CalculateFields(p, field);
        return true;
    } catch (const CalcError& e) {
        Report(p, e.what());
        return false;
    }
}

void CalculateFieldsKey(Program& p) {
    FieldTable& t = p.Fields;
    const int f = p.Entry.CurrentField;
    // Cleared before the test below, so that the current field itself does not count as suspended.
    t.At(f).CalcOff = 0;
    if (AnyCalculationOff(p)) {
        RunCalculation(p, f);
    } else {
        RunCalculation(p, 0);
        DrawRecordScreen(p);
    }
    p.Records.RecordClean = false;
    EnterField(p);
}

void CalculateAllKey(Program& p) {
    FieldTable& t = p.Fields;
    for (FieldDef& f : t.Fields()) f.CalcOff = 0;
    RunCalculation(p, 0);
    DrawRecordScreen(p);
    p.Records.RecordClean = false;
    EnterField(p);
}

void Calculator(Program& p) {
    std::string expression;  // the prompt's preset: the previous calculation
    for (;;) {
        std::string answer = expression;
        MessageBox(p, "Enter calculation: ", answer, 60, BoxMode::Capitals);
        if (answer.empty()) return;
        // Kept before evaluating, so that an expression that fails is offered again for
        // correction.
        expression = answer;
        std::string result;
        try {
            result = std::string(TrimBlanks(EvalExpr(p.Calc, answer)));
        } catch (const CalcError& e) {
            result = e.what();
        }
        Report(p, expression + " = " + result);
    }
}

void AutocalcOnEntering(Program& p, int field) {
    const FieldTable& t = p.Fields;
    const FieldDef& f = t.At(field);
    if (!p.Calc.Autocalc || f.Calculation.empty() || IsDateField(t, field)) return;
    // A copy, because f refers to the table's entry and shows the new value after the run.
    const std::string before = f.Value;
    RunCalculation(p, field);
    // The screen now differs from the stored record.
    if (f.Value != before) p.Records.RecordClean = false;
}

// Changes the value in the table only: EnterField draws it afterwards, and RecordClean is left as
// it was.
void ReformatMoneyField(Program& p, int field) {
    if (!IsMoneyField(p, field)) return;
    std::string& value = p.Fields.At(field).Value;
    value = ReformatMoneyValue(value);
}

}  // namespace vora
