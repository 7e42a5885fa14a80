/*
 * Dials a number taken from the record on screen. PhoneNumber looks for a field with a telephone
 * label and falls back on the current field; DialPhone sends that value to the modem, keeps the
 * line open while the user picks up the phone, then resets the modem.
 */
#include "entry/dialler.h"

#include "platform/files.h"
#include "platform/serial.h"
#include "program/program.h"
#include "ui/edit_field.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {

std::string PhoneNumber(const Program& p) {
    const FieldTable& t = p.Fields;
    const std::string configured = ToCapitals(p.Settings.PhoneField);
    // The fields are the outer loop, so the first matching field in the table wins, whatever the
    // order of the labels.
    for (const FieldDef& field : t.Fields()) {
        const std::string label = ToCapitals(field.Name);
        for (const std::string& phone : {std::string("PHONE:"), std::string("TEL:"), std::string("TEL.:"),
                                         std::string("PHONE"), std::string("TELEPHONE:"), configured})
            if (label == phone) return field.Value;
    }
    // With no valid current field the number is empty.
    const int f = p.Entry.CurrentField;
    return f >= 1 && f <= t.FieldCount ? t.At(f).Value : std::string();
}

void DialPhone(Program& p) {
    const std::string lineEnd = "\r\n";
    std::string answer;
    try {
        // The line lives inside the try block, so it is closed before the error box waits for a
        // key.
        platform::SerialLine line(p.Settings.ComPort);
        line.Write(p.Settings.DialPrefix + PhoneNumber(p) + lineEnd);
        MessageBox(p, "Press any key after picking up phone", answer, 0, BoxMode::Normal);
        line.Write("ATZ" + lineEnd);  // the modem resets and hangs up
    } catch (const platform::IoError& e) {
        NoteFailure(p, e);
        MessageBox(p, "Modem access error", answer, 0, BoxMode::Normal);
    }
}

}  // namespace vora
