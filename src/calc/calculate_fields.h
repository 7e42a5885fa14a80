// Field calculations: each calculated field's lines evaluated over the other
// fields' values and the calculation variables, the results written into
// the values of the record on screen.
#pragma once

namespace vora {

struct CalcContext;

// Calculates the "VARIABLES:" block and then `field`, or every field from 1
// to FieldCount when `field` is 0. The variables are emptied first. Throws
// CalcError (calc/eval_expr.h) when a calculation cannot be done; the
// fields calculated before it keep their results.
void CalculateFields(CalcContext& p, int field);

// A calculation whose first line is DATE: its result is a day number shown
// as a date (the single line DATE is a date field, which this includes).
bool IsDateValued(CalcContext& p, int field);

}  // namespace vora
