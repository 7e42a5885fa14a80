// The serial line for the modem: a COMPORT text such as
// "COM1:1200,N,8,1,DS,RS,CS,CD" turned into an open, configured device.
#pragma once

#include <string>
#include <string_view>

namespace vora::platform {

// The line as the COMPORT text describes it.
struct LineSettings {
    int Port = 0;          // 1 to 4 for COM1: to COM4:, 0 for any other name (a plain file)
    std::string Path;      // host path: VORA_COMn, else /dev/ttyS(n-1); the name itself for a plain file
    int Baud = 300;
    char Parity = 'E';     // N, E, O, S or M
    int DataBits = 7;
    int StopBits = 1;
    // Handshake: a modem-status line is checked when its option is absent or
    // given a non-zero timeout in milliseconds ("CS" alone turns CTS off).
    int CtsTimeoutMs = 1000;   // CS: also RTS/CTS flow control when checked
    int DsrTimeoutMs = 1000;   // DS
    int CdTimeoutMs = 0;       // CD
    bool SuppressRts = false;  // RS
};

// Reads a COMPORT text; false (with `error`) for speeds, parities, sizes or
// options the line cannot take. Missing parameters keep the DOS defaults.
bool ParseLineSettings(std::string_view text, LineSettings& out, std::string& error);

// An open serial line. Every failure throws IoError.
class SerialLine {
public:
    explicit SerialLine(std::string_view comport);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Sends all bytes, waiting for the line at most the CTS timeout (or a
    // second) each time it will not take more.
    void Write(std::string_view bytes);
    void Close();

private:
    int Fd_ = -1;
    int WriteTimeoutMs_ = 1000;
    std::string Path_;  // named in its failures
};

}  // namespace vora::platform
