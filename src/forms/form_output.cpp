/*
 * Sends filled forms to the printer or a disk file, and draws one on the screen. Print and Save
 * open their output at the first form and keep it for the next ones; when either returns true the
 * fill is over and its output is closed. Text for the disk gathers in Pending_ and is written in
 * blocks at At_. An overwrite goes to a second file that is renamed over the old one at the end,
 * and a failure on the way drops the output, leaves a note and shows a message.
 */
#include "forms/form_output.h"

#include <algorithm>

#include "config/charset.h"
#include "config/printer_def.h"
#include "config/printer_setup.h"
#include "interchange/ask_file_name.h"
#include "interchange/export.h"
#include "platform/printer_device.h"
#include "platform/text_encoding.h"
#include "program/program.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

constexpr size_t WriteBytes = 64 * 1024;  // forms gathered before they are written
constexpr int ViewRows = 20;

void Tell(Program& p, std::string_view message) {
    std::string answer;
    MessageBox(p, message, answer, 0, BoxMode::Normal);
}

// Every line ended CR LF: the text is cut at each CR, a LF right after it dropped.
void PrinterLines(const std::string& filled, std::string& out) {
    out.clear();
    out.reserve(filled.size() + 16);
    size_t from = 0;
    for (size_t cr = filled.find('\r'); cr != std::string::npos; cr = filled.find('\r', from)) {
        out.append(filled, from, cr - from);
        out += "\r\n";
        from = cr + 1;
        // A LF without a CR before it is not a line end here and stays in the line.
        if (from < filled.size() && filled[from] == '\n') ++from;
    }
    // A last line without a CR gets its ending too: "A\rB" becomes "A\r\nB\r\n". After a final CR
    // nothing is added.
    if (from < filled.size()) {
        out.append(filled, from, std::string::npos);
        out += "\r\n";
    }
}

// The end of the file's text: before any bytes 26 at its end.
int64_t EndOfText(platform::File& file) {
    int64_t end = file.Size();
    char buffer[4096];
    while (end > 0) {
        // Read backwards a block at a time, going on only while a block is all 26. A file of 10
        // bytes whose last two are 26 gives kept = 8 and ends at 8.
        const size_t n = static_cast<size_t>(std::min<int64_t>(end, sizeof buffer));
        if (file.ReadAt(end - static_cast<int64_t>(n), buffer, n) != n) break;
        size_t kept = n;
        while (kept > 0 && buffer[kept - 1] == '\x1A') --kept;
        end -= static_cast<int64_t>(n - kept);
        if (kept > 0) break;
    }
    return end;
}

}  // namespace

FormOutputs::FormOutputs(Program& p) : P_(p) {}

// Forms still in Pending_ are lost here, so Finish must come first where they are to be kept.
FormOutputs::~FormOutputs() {
    Printer_.reset();
    AbandonDisk();
}

// KeyWaiting is asked first so that GetKey has a key to take and does not hold up the fill. A key
// other than Esc is used up.
bool FormOutputs::EscTyped() { return P_.Console->KeyWaiting() && GetKey(P_).First == key::Esc; }

bool FormOutputs::Print(const std::string& filled, bool last) {
    if (!Printer_ && !OpenPrinter()) return true;
    PrinterLines(filled, Lines_);
    try {
        Printer_->Write(Lines_);
    } catch (const platform::IoError& e) {
        return PrinterError(NotPrintedNote(P_.Settings, P_.Settings.Printer, e.what()));
    }
    // Looked at after the write, so Esc stops behind a whole form. On the last form no key is
    // taken.
    if (!last && !EscTyped()) return false;
    ClosePrinter();
    return true;
}

// True when the printer is open. PrinterError returns true for "stop", hence the "!" before it.
bool FormOutputs::OpenPrinter() {
    const std::string& device = P_.Settings.Printer;
    const PrinterCodes codes = BuildPrinterCodes(P_.Settings);
    if (!codes.SetupFault.empty()) {
        if (platform::IsPrintDeviceName(device)) return !PrinterError(SetupFaultNote(codes.SetupFault));
        NoteForNextKey(P_, WithoutCodesNote(device, codes.SetupFault));  // a plain file takes the forms
    }
    try {
        Printer_ = std::make_unique<platform::PrintDevice>(device);
        Printer_->Write(codes.Start);
    } catch (const platform::IoError& e) {
        return !PrinterError(NotPrintedNote(P_.Settings, device, e.what()));
    }
    return true;
}

void FormOutputs::ClosePrinter() {
    if (!Printer_) return;
    try {
        // Closed explicitly so that a failure at the end of the job can be told.
        Printer_->Close();
    } catch (const platform::IoError& e) {
        PrinterError(NotPrintedNote(P_.Settings, P_.Settings.Printer, e.what()));
    }
    Printer_.reset();
}

// Returns true in every case, so that callers can pass it on as "stop". The device is let go
// before the message waits for a key.
bool FormOutputs::PrinterError(const std::string& why) {
    Printer_.reset();
    NoteForNextKey(P_, why);
    Tell(P_, "Printer Error");
    return true;
}

bool FormOutputs::Save(const std::string& filled, bool last) {
    if (!File_.IsOpen() && !OpenDiskFile()) return true;
    // Pending_ holds converted bytes, so the block limit and At_ count what goes into the file,
    // not the form's characters.
    platform::AppendInCharset(Pending_, filled, TextFileCharset(P_.Settings, FileName_));
    if (Pending_.size() >= WriteBytes && !WriteDisk()) return true;
    if (!last && !EscTyped()) return false;
    CloseDisk();
    return true;
}

bool FormOutputs::OpenDiskFile() {
    std::string name = P_.Settings.SaveDir;
    AskFileName(P_, name);
    if (name.empty()) return false;
    bool overwrite = false;
    // Backing out of either question ends the fill without an error message.
    if (!AskAppendOverwrite(P_, name, overwrite)) return false;
    FileName_ = name;
    try {
        if (overwrite) {
            // The old file stays whole until the new one is complete.
            Replacement_ = platform::HostPath(name) + ".vora-new";
            // Replacement_ is already set, so a failure from here on also removes the new file.
            File_.Open(Replacement_, platform::File::Mode::CreateReadWrite);
            At_ = 0;
        } else if (platform::IsRegularFile(name)) {
            File_.Open(name, platform::File::Mode::ReadWrite);
            At_ = EndOfText(File_);
            // Cut now, as forms shorter than the run of 26s would leave some of them behind. Of
            // 100 bytes with three 26s at the end, 97 stay and writing starts there.
            if (At_ < File_.Size()) File_.Truncate(At_);
        } else {
            File_.Open(name, platform::File::Mode::CreateReadWrite);
            At_ = 0;
        }
    } catch (const platform::IoError& e) {
        return !DiskError(e);
    }
    return true;
}

bool FormOutputs::WriteDisk() {
    if (Pending_.empty()) return true;
    try {
        File_.WriteAt(At_, Pending_.data(), Pending_.size());
    } catch (const platform::IoError& e) {
        return !DiskError(e);
    }
    // Moves on only after a write that succeeded; a failure has already emptied Pending_.
    At_ += static_cast<int64_t>(Pending_.size());
    Pending_.clear();
    return true;
}

void FormOutputs::CloseDisk() {
    if (!File_.IsOpen()) return;
    if (!WriteDisk()) return;
    try {
        // The order matters: the data is on disk and the file closed before it takes the old name.
        // If a step fails, DiskError removes the replacement and the old file remains.
        if (!Replacement_.empty()) File_.Sync();
        File_.Close();
        if (!Replacement_.empty()) platform::RenameFile(Replacement_, FileName_);
    } catch (const platform::IoError& e) {
        DiskError(e);
        return;
    }
    // After the rename there is no replacement left for AbandonDisk to remove.
    Replacement_.clear();
    FileName_.clear();
}

bool FormOutputs::DiskError(const platform::IoError& e) {
    AbandonDisk();
    NoteFailure(P_, e);
    Tell(P_, "Disk Error");
    return true;
}

void FormOutputs::AbandonDisk() noexcept {
    // Closed before the removal, since some systems refuse to remove an open file. Blocks already
    // appended to an existing file stay in it.
    File_.Close();
    if (!Replacement_.empty()) {
        try {
            platform::RemoveFile(Replacement_);
        } catch (const platform::IoError&) {
            // Called once a failure was told, or from the destructor: the file the
            // replacement was for is whole, and a replacement left behind is
            // written over by the next overwrite.
        }
    }
    Replacement_.clear();
    FileName_.clear();
    Pending_.clear();
}

// After a stop both calls find nothing open and return at once.
void FormOutputs::Finish() {
    ClosePrinter();
    CloseDisk();
}

void ShowFormView(Program& p, const std::string& filled) {
    const uint8_t attr = p.Settings.TextAttr;
    ClearScreen(p, attr);
    int row = 1;
    std::string line;
    auto endLine = [&] {
        PutText(p, row++, 1, line, attr);
        line.clear();
    };
    for (size_t i = 0; i < filled.size() && row <= ViewRows; ++i) {
        const char c = filled[i];
        if (c == '\r') {
            // A CR on an empty line still uses up a row, which keeps blank lines.
            endLine();
        } else if (c == '\n') {
            continue;
        } else if (c == '\f') {
            // The page break takes a row of its own.
            if (!line.empty()) endLine();
            // Tested again because ending the line may have used the last row.
            if (row <= ViewRows) PutText(p, row++, 1, std::string(79, '\xF7'), attr);
        } else if (line.size() < 80) {
            line += c;
        }
    }
    // The last line may have no CR; without this it would not be shown.
    if (!line.empty() && row <= ViewRows) endLine();
}

}  // namespace vora
