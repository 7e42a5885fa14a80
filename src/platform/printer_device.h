// Where print jobs go. "LPT1:" to "LPT3:" ("PRN" is LPT1:) and "COM1:" to
// "COM4:" are devices, any case, the colon optional; VORA_LPTn and VORA_COMn
// map one to a file or device path, or to "|program args" (run without a
// shell, the job on its standard input). Unmapped, LPT1: is the CUPS
// spooler's default queue and COMn: the serial line /dev/ttyS(n-1). Any other
// name is a plain file the job is appended to. Every byte is passed on as it
// is (no translation, no line ends added), except that a job for the spooler
// that holds no printer control codes goes as plain text (see SpoolerJob).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vora::platform {

class SerialLine;

struct DeviceTarget {
    enum class Kind { File, Program, SerialLine, Spooler };
    Kind Kind = Kind::File;
    std::string Path;                  // File: host path (appended to)
    std::vector<std::string> Program;  // Program: the program and its arguments
    std::string LineText;              // SerialLine: the COMn text with any line parameters
};

// True for the printer and serial device names above.
bool IsPrintDeviceName(std::string_view name);

// Whether `job` holds a byte that only a printer understands: a control
// code other than tab, line feed, form feed and carriage return.
bool HoldsPrinterCodes(std::string_view job);

// What the spooler is given for `job`: with printer codes, the bytes as they
// are for the printer itself (`lp -o raw`); without, plain text in UTF-8
// (code page 437 letters and lines as their Unicode characters), which CUPS
// renders for whatever printer its queue has, a PDF printer included; line
// ends after the last form feed are left off there, as they would only eject
// a blank page.
struct SpoolerJob {
    std::vector<std::string> Command;
    std::string Bytes;
};
SpoolerJob MakeSpoolerJob(std::string_view job);

// Where `name` sends its jobs and how another printer is chosen, in words
// for the user: "LPT1: goes to the CUPS default queue, ..." Empty for a
// plain file.
std::string PrintRouteText(std::string_view name);

// Where `name` sends its bytes. False, with `error`, for LPT2: or LPT3:
// without a mapping and for a "|" that names no program. Unmapped LPT1: is
// Spooler: the job is collected whole and handed to `lp` when it closes.
bool ResolvePrintDevice(std::string_view name, DeviceTarget& out, std::string& error);

// One print job on an open device. A job counts as printed only when Close
// returns: a device that cannot be opened or written, or a program that
// cannot be started, stops early or exits with a failure, throws IoError
// (its message says why: the program's own first line of errors where it
// wrote one). A job abandoned for the spooler never reaches it.
class PrintDevice {
public:
    explicit PrintDevice(std::string_view name);
    ~PrintDevice();  // an unfinished job is abandoned: the output closed, the program waited for
    PrintDevice(const PrintDevice&) = delete;
    PrintDevice& operator=(const PrintDevice&) = delete;

    void Write(std::string_view bytes);
    void Close();

private:
    void Start(std::vector<std::string> program);
    std::string WaitForProgram();
    void Abandon() noexcept;

    std::string Name_;
    int Fd_ = -1;
    bool ToFile_ = false;  // a plain file, whose operations a test may fail
    pid_t Pid_ = -1;
    int ErrFd_ = -1;  // the program's standard error, kept for the failure message
    bool Spooler_ = false;
    std::string Job_;  // the spooler's job, until it closes
    std::unique_ptr<SerialLine> Serial_;
};

// Opens `device`, writes `bytes` and closes it. False with `error` when the
// job was not printed.
bool SendPrintJob(std::string_view device, std::string_view bytes, std::string& error);

}  // namespace vora::platform
