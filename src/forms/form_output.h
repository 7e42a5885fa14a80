// Where filled forms go: the printer, a disk file, or the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files.h"

namespace vora {

struct Program;
namespace platform {
class PrintDevice;
}

// The printer and the disk file of one fill, opened by the first form sent
// there and kept open for the forms that follow.
class FormOutputs {
public:
    explicit FormOutputs(Program& p);
    ~FormOutputs();  // whatever is still open is abandoned: a replacement file is removed
    FormOutputs(const FormOutputs&) = delete;
    FormOutputs& operator=(const FormOutputs&) = delete;

    // Each returns true when the fill is to stop: after the last form, when
    // Esc was typed, or after a failure ("Printer Error", with a note that
    // says why, or "Disk Error", waiting for a key), which closes the output.

    // The start sequence of the job first (BuildPrinterCodes); then the
    // form cut at each CR (a LF after it dropped), every line ended CR LF.
    bool Print(const std::string& filled, bool last);
    // The file is asked for first (AskFileName from the save directory, then
    // AskAppendOverwrite): appended forms go where any trailing bytes 26
    // stood; overwriting writes a new file beside that takes the old one's
    // place only once it is complete. Forms are written as they are, in
    // pieces of 64 KB.
    bool Save(const std::string& filled, bool last);

    // Closes what is open, telling a failure.
    void Finish();

private:
    bool EscTyped();
    bool OpenPrinter();
    void ClosePrinter();
    bool PrinterError(const std::string& why);  // `why`: the note beside the message
    bool OpenDiskFile();
    bool WriteDisk();  // false after a failure, told
    void CloseDisk();
    bool DiskError(const platform::IoError& e);
    void AbandonDisk() noexcept;

    Program& P_;
    std::unique_ptr<platform::PrintDevice> Printer_;
    std::string Lines_;
    platform::File File_;
    std::string FileName_;     // as the user gave it
    std::string Replacement_;  // overwriting: the file written beside it
    int64_t At_ = 0;           // where the next piece goes
    std::string Pending_;
};

// Rows 1 to 20 of the filled form on a cleared screen: a CR ends a line, a
// LF is passed over, a form feed is a row of 79 characters 247, a line
// holds 80 characters at most.
void ShowFormView(Program& p, const std::string& filled);

}  // namespace vora
