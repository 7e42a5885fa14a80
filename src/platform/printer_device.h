// Where print jobs go. "LPT1:" to "LPT3:" ("PRN" is LPT1:) and "COM1:" to
// "COM4:" are devices, any case, the colon optional; VORA_LPTn and VORA_COMn
// map one to a file or device path, or to "|program args" (run without a
// shell, the job on its standard input). Unmapped, LPT1: is the CUPS spooler
// (`lp -o raw`) and COMn: the serial line /dev/ttyS(n-1). Any other name is a
// plain file the job is appended to. Every byte is passed on as it is: no
// translation, no line ends added.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vora::platform {

class SerialLine;

struct DeviceTarget {
    enum class Kind { File, Program, SerialLine };
    Kind kind = Kind::File;
    std::string path;                  // File: host path (appended to)
    std::vector<std::string> program;  // Program: the program and its arguments
    std::string lineText;              // SerialLine: the COMn text with any line parameters
};

// True for the printer and serial device names above.
bool IsPrintDeviceName(std::string_view name);

// Where `name` sends its bytes. False, with `error`, for LPT2: or LPT3:
// without a mapping and for a "|" that names no program.
bool ResolvePrintDevice(std::string_view name, DeviceTarget& out, std::string& error);

// One print job on an open device. A job counts as printed only when Close
// returns: a device that cannot be opened or written, or a program that
// cannot be started, stops early or exits with a failure, throws IoError
// (its message says why, with the program's first line of errors).
class PrintDevice {
public:
    explicit PrintDevice(std::string_view name);
    ~PrintDevice();  // an unfinished job is abandoned: the output closed, the program waited for
    PrintDevice(const PrintDevice&) = delete;
    PrintDevice& operator=(const PrintDevice&) = delete;

    void Write(std::string_view bytes);
    void Close();

private:
    void Abandon() noexcept;

    std::string name_;
    int fd_ = -1;
    bool toFile_ = false;  // a plain file, whose operations a test may fail
    pid_t pid_ = -1;
    int errFd_ = -1;  // the program's standard error, kept for the failure message
    std::unique_ptr<SerialLine> serial_;
};

// Opens `device`, writes `bytes` and closes it. False with `error` when the
// job was not printed.
bool SendPrintJob(std::string_view device, std::string_view bytes, std::string& error);

}  // namespace vora::platform
