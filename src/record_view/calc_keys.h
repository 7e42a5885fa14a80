// The calculation keys of the data entry screen and the calculator, and the
// rules that run as the cursor enters and leaves a field.
#pragma once

namespace vora {

struct Program;

// F2: the current field's calculation resumes; if another field's is still
// suspended only the current field is calculated, otherwise all fields are
// and the screen is redrawn. The current field is entered again.
void CalculateFieldsKey(Program& p);
// Alt-F2: every suspended calculation resumes; all fields are calculated.
void CalculateAllKey(Program& p);
// Ctrl-F2: asks for calculations and shows their results until an empty answer.
void Calculator(Program& p);

// With Autocalc on, entering a field with a calculation (not a date field)
// calculates it.
void AutocalcOnEntering(Program& p, int field);
// Leaving a field whose name ends in "$" reformats its value as money.
void ReformatMoneyField(Program& p, int field);

// Runs CalculateFields; a calculation that cannot be done is reported in a
// message box and editing goes on with the values as they are. Returns
// false after such a report.
bool RunCalculation(Program& p, int field);

}  // namespace vora
