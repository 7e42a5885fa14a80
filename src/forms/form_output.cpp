#include "forms/form_output.h"

#include <algorithm>

#include "config/charset.h"
#include "config/printer_def.h"
#include "config/printer_setup.h"
#include "interchange/ask_file_name.h"
#include "interchange/export.h"
#include "platform/printer_device.h"
#include "program/program.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

constexpr size_t kWriteBytes = 64 * 1024;  // forms gathered before they are written
constexpr int kViewRows = 20;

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
        if (from < filled.size() && filled[from] == '\n') ++from;
    }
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

FormOutputs::FormOutputs(Program& p) : p_(p) {}

FormOutputs::~FormOutputs() {
    printer_.reset();
    AbandonDisk();
}

bool FormOutputs::EscTyped() { return p_.console->KeyWaiting() && GetKey(p_).first == key::Esc; }

bool FormOutputs::Print(const std::string& filled, bool last) {
    if (!printer_ && !OpenPrinter()) return true;
    PrinterLines(filled, lines_);
    try {
        printer_->Write(lines_);
    } catch (const platform::IoError& e) {
        return PrinterError(NotPrintedNote(p_.settings, p_.settings.Printer, e.what()));
    }
    if (!last && !EscTyped()) return false;
    ClosePrinter();
    return true;
}

bool FormOutputs::OpenPrinter() {
    const std::string& device = p_.settings.Printer;
    const PrinterCodes codes = BuildPrinterCodes(p_.settings);
    if (!codes.setupFault.empty()) {
        if (platform::IsPrintDeviceName(device)) return !PrinterError(SetupFaultNote(codes.setupFault));
        NoteForNextKey(p_, WithoutCodesNote(device, codes.setupFault));  // a plain file takes the forms
    }
    try {
        printer_ = std::make_unique<platform::PrintDevice>(device);
        printer_->Write(codes.start);
    } catch (const platform::IoError& e) {
        return !PrinterError(NotPrintedNote(p_.settings, device, e.what()));
    }
    return true;
}

void FormOutputs::ClosePrinter() {
    if (!printer_) return;
    try {
        printer_->Close();
    } catch (const platform::IoError& e) {
        PrinterError(NotPrintedNote(p_.settings, p_.settings.Printer, e.what()));
    }
    printer_.reset();
}

bool FormOutputs::PrinterError(const std::string& why) {
    printer_.reset();
    NoteForNextKey(p_, why);
    Tell(p_, "Printer Error");
    return true;
}

bool FormOutputs::Save(const std::string& filled, bool last) {
    if (!file_.IsOpen() && !OpenDiskFile()) return true;
    pending_ += ForTextFile(p_.settings, fileName_, filled);
    if (pending_.size() >= kWriteBytes && !WriteDisk()) return true;
    if (!last && !EscTyped()) return false;
    CloseDisk();
    return true;
}

bool FormOutputs::OpenDiskFile() {
    std::string name = p_.settings.SaveDir;
    AskFileName(p_, name);
    if (name.empty()) return false;
    bool overwrite = false;
    if (!AskAppendOverwrite(p_, name, overwrite)) return false;
    fileName_ = name;
    try {
        if (overwrite) {
            // The old file stays whole until the new one is complete.
            replacement_ = platform::HostPath(name) + ".vora-new";
            file_.Open(replacement_, platform::File::Mode::CreateReadWrite);
            at_ = 0;
        } else if (platform::IsRegularFile(name)) {
            file_.Open(name, platform::File::Mode::ReadWrite);
            at_ = EndOfText(file_);
            if (at_ < file_.Size()) file_.Truncate(at_);
        } else {
            file_.Open(name, platform::File::Mode::CreateReadWrite);
            at_ = 0;
        }
    } catch (const platform::IoError& e) {
        return !DiskError(e);
    }
    return true;
}

bool FormOutputs::WriteDisk() {
    if (pending_.empty()) return true;
    try {
        file_.WriteAt(at_, pending_.data(), pending_.size());
    } catch (const platform::IoError& e) {
        return !DiskError(e);
    }
    at_ += static_cast<int64_t>(pending_.size());
    pending_.clear();
    return true;
}

void FormOutputs::CloseDisk() {
    if (!file_.IsOpen()) return;
    if (!WriteDisk()) return;
    try {
        if (!replacement_.empty()) file_.Sync();
        file_.Close();
        if (!replacement_.empty()) platform::RenameFile(replacement_, fileName_);
    } catch (const platform::IoError& e) {
        DiskError(e);
        return;
    }
    replacement_.clear();
    fileName_.clear();
}

bool FormOutputs::DiskError(const platform::IoError& e) {
    AbandonDisk();
    NoteFailure(p_, e);
    Tell(p_, "Disk Error");
    return true;
}

void FormOutputs::AbandonDisk() noexcept {
    file_.Close();
    if (!replacement_.empty()) {
        try {
            platform::RemoveFile(replacement_);
        } catch (const platform::IoError&) {
            // Called once a failure was told, or from the destructor: the file the
            // replacement was for is whole, and a replacement left behind is
            // written over by the next overwrite.
        }
    }
    replacement_.clear();
    fileName_.clear();
    pending_.clear();
}

void FormOutputs::Finish() {
    ClosePrinter();
    CloseDisk();
}

void ShowFormView(Program& p, const std::string& filled) {
    const uint8_t attr = p.settings.TextAttr;
    ClearScreen(p, attr);
    int row = 1;
    std::string line;
    auto endLine = [&] {
        PutText(p, row++, 1, line, attr);
        line.clear();
    };
    for (size_t i = 0; i < filled.size() && row <= kViewRows; ++i) {
        const char c = filled[i];
        if (c == '\r') {
            endLine();
        } else if (c == '\n') {
            continue;
        } else if (c == '\f') {
            // The page break takes a row of its own.
            if (!line.empty()) endLine();
            if (row <= kViewRows) PutText(p, row++, 1, std::string(79, '\xF7'), attr);
        } else if (line.size() < 80) {
            line += c;
        }
    }
    if (!line.empty() && row <= kViewRows) endLine();
}

}  // namespace vora
