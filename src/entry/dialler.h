// Phone dialling through the modem on the configured serial line.
#pragma once

#include <string>

namespace vora {

struct Program;

// The number to dial: the value of the first field labelled as a telephone
// field (upper-cased label "PHONE:", "TEL:", "TEL.:", "PHONE", "TELEPHONE:"
// or the configured PHONEFIELD), else the current field's value.
std::string PhoneNumber(const Program& p);

// Dials the record's number, waits for the user to pick up the phone and
// resets the modem. Any line failure shows "Modem access error".
void DialPhone(Program& p);

}  // namespace vora
