/*
 * Turns a COMPORT text into line settings, opens the device or file it names, and sends bytes to
 * it. The SerialLine constructor runs the whole chain: ParseLineSettings, HostPath, open, then
 * Configure. The descriptor is non-blocking, so Write can wait in poll with a time limit instead
 * of hanging in write. Failures of these steps leave as IoError.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/files.h"

namespace vora::platform {
namespace {

// Gives upper-case parts without outer spaces. Empty parts are kept because the caller reads them
// by position: "1200,,8" gives "1200", "" and "8". The result has at least one part, even for
// empty text.
std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> parts;
    for (;;) {
        size_t comma = text.find(',');
        std::string part = AsciiUpper(text.substr(0, comma));
        while (!part.empty() && part.front() == ' ') part.erase(0, 1);
        while (!part.empty() && part.back() == ' ') part.pop_back();
        parts.push_back(part);
        if (comma == std::string_view::npos) return parts;
        text.remove_prefix(comma + 1);
    }
}

// True only when the whole text is a number: "" and "12x" fail. The output may already be changed
// on failure, as "12x" stores 12 first.
bool ToInt(std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size();
}

// B0 stands for a speed that is not in the table. ParseLineSettings turns it away, which matters
// because termios takes B0 as an order to hang up.
speed_t SpeedConstant(int baud) {
    switch (baud) {
        case 75: return B75;
        case 110: return B110;
        case 150: return B150;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 1800: return B1800;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B0;
    }
}

// A failure of the line at `path`, in the words the program has always used.
IoError LineFailure(const std::string& action, const std::string& path, int err, const std::string& text) {
    return IoError(action, path, err, std::strerror(err), text);
}

// Applies the settings to a terminal device, then checks the modem status lines. The DSR and CD
// timeouts act as switches here: a value above zero asks for one look at the line, not a wait.
void Configure(int fd, const LineSettings& s) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;  // not a terminal device: a plain file or pipe takes the bytes as they are
    // This comes before the flags below because it sets eight data bits and no parity itself.
    cfmakeraw(&t);
    cfsetispeed(&t, SpeedConstant(s.Baud));
    cfsetospeed(&t, SpeedConstant(s.Baud));
    // The size is a field of several bits, so the old value must be cleared first: CS7 merged into
    // a leftover CS8 would still read as CS8.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CLOCAL);
    t.c_cflag |= CREAD | (s.DataBits == 5 ? CS5 : s.DataBits == 6 ? CS6 : s.DataBits == 7 ? CS7 : CS8);
    if (s.Parity == 'E' || s.Parity == 'O') t.c_cflag |= PARENB;
    if (s.Parity == 'O') t.c_cflag |= PARODD;
    if (s.StopBits == 2) t.c_cflag |= CSTOPB;
    if (s.CtsTimeoutMs > 0) t.c_cflag |= CRTSCTS;
    if (s.CdTimeoutMs == 0) t.c_cflag |= CLOCAL;  // carrier not needed
    if (tcsetattr(fd, TCSANOW, &t) != 0) throw LineFailure("set up", s.Path, errno, "cannot set the line parameters");

    int lines = 0;
    // A device without modem lines fails this call, which matters only if DSR or CD is to be
    // checked.
    const bool modemLines = ioctl(fd, TIOCMGET, &lines) == 0;
    if (s.SuppressRts && modemLines) {
        int rts = TIOCM_RTS;
        ioctl(fd, TIOCMBIC, &rts);
    }
    // A requested status line that the device cannot report, or that is
    // low, is a line failure.
    if ((s.DsrTimeoutMs > 0 && !(modemLines && (lines & TIOCM_DSR))) ||
        (s.CdTimeoutMs > 0 && !(modemLines && (lines & TIOCM_CD))))
        throw IoError("set up", s.Path, EIO, "modem not ready", "modem not ready");
}

}  // namespace

// Resets the result, then fills it step by step, so after a false return it may hold some of the
// new values.
bool ParseLineSettings(std::string_view text, LineSettings& out, std::string& error) {
    out = LineSettings{};
    const std::string upper = AsciiUpper(text);
    // Upper or lower case will do, but the digit must end the text or be followed by a colon.
    // "COM5" and "COM10" are therefore plain file names.
    const bool com = upper.size() >= 4 && upper.compare(0, 3, "COM") == 0 && upper[3] >= '1' && upper[3] <= '4' &&
                     (upper.size() == 4 || upper[4] == ':');
    if (!com) {
        // Taken from the text as given, since upper-casing would change a file name; anything from
        // the first comma on is dropped.
        out.Path = std::string(text.substr(0, text.find(',')));
        if (out.Path.empty()) {
            error = "no device named";
            return false;
        }
        return true;
    }
    out.Port = upper[3] - '0';
    const std::string env = "VORA_COM" + std::to_string(out.Port);
    const char* mapped = std::getenv(env.c_str());
    out.Path = mapped && *mapped ? mapped : "/dev/ttyS" + std::to_string(out.Port - 1);
    // "COM1:" is five characters long, so nothing follows the colon and the defaults stand.
    if (upper.size() <= 5) return true;

    std::vector<std::string> parts = SplitCommas(std::string_view(upper).substr(5));
    // Returns false so that a check can set the error and leave in one statement.
    auto bad = [&](const std::string& what) {
        error = "bad line parameter " + what;
        return false;
    };
    // Speed, parity, data bits and stop bits by position; an empty one keeps its default.
    if (parts.size() > 0 && !parts[0].empty() && (!ToInt(parts[0], out.Baud) || SpeedConstant(out.Baud) == B0))
        return bad(parts[0]);
    if (parts.size() > 1 && !parts[1].empty()) {
        if (parts[1].size() != 1 || std::strchr("NEOSM", parts[1][0]) == nullptr) return bad(parts[1]);
        out.Parity = parts[1][0];
        if (out.Parity == 'S' || out.Parity == 'M') return bad(parts[1]);  // no space or mark parity here
    }
    // ToInt runs first, so the range test sees the new number; the same holds for the stop bits.
    if (parts.size() > 2 && !parts[2].empty() && (!ToInt(parts[2], out.DataBits) || out.DataBits < 5 || out.DataBits > 8))
        return bad(parts[2]);
    if (parts.size() > 3 && !parts[3].empty() && (!ToInt(parts[3], out.StopBits) || out.StopBits < 1 || out.StopBits > 2))
        return bad(parts[3]);
    // Options from the fifth part on may come in any order. In "COM1:1200,N,8,1,DS,RS,CS,CD" the
    // bare DS, CS and CD set their timeouts to 0, which turns those checks off, and RS sets
    // SuppressRts; "CS500" would set 500 ms.
    for (size_t i = 4; i < parts.size(); ++i) {
        const std::string& opt = parts[i];
        const std::string name = opt.substr(0, 2);
        int ms = 0;
        if (opt.size() > 2 && !ToInt(std::string_view(opt).substr(2), ms)) return bad(opt);
        if (name == "CS") out.CtsTimeoutMs = ms;
        else if (name == "DS") out.DsrTimeoutMs = ms;
        else if (name == "CD") out.CdTimeoutMs = ms;
        else if (opt == "RS") out.SuppressRts = true;
        else if (opt == "BIN" || opt == "ASC" || opt == "LF" || opt == "PE" || opt.empty() || name == "OP" ||
                 name == "RB" || name == "TB") {
            // Buffering and text options of the DOS driver: nothing to set on this line.
        } else {
            return bad(opt);
        }
    }
    return true;
}

SerialLine::SerialLine(std::string_view comport) {
    LineSettings s;
    std::string error;
    if (!ParseLineSettings(comport, s, error)) throw IoError("open", std::string(comport), EINVAL, error, error);
    const std::string host = HostPath(s.Path);
    // O_NONBLOCK keeps open from waiting for a carrier and makes a full line return EAGAIN, which
    // Write relies on. O_NOCTTY keeps the device from becoming the controlling terminal.
    int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK;
    // A COM port gets no O_CREAT, so a missing device is a failure and not a new ordinary file.
    if (s.Port == 0) flags |= O_CREAT | O_APPEND;  // any other name is a file the bytes are appended to
    Path_ = host;
    Fd_ = ::open(host.c_str(), flags, 0666);
    if (Fd_ < 0) throw LineFailure("open", host, errno, "cannot open " + host + ": " + std::strerror(errno));
    // A CTS timeout of 0 leaves the one-second default, so a write still has a limit.
    if (s.CtsTimeoutMs > 0) WriteTimeoutMs_ = s.CtsTimeoutMs;
    // The destructor does not run when a constructor throws, so the descriptor has to be closed
    // here.
    try {
        Configure(Fd_, s);
    } catch (const IoError&) {
        Close();
        throw;
    }
}

SerialLine::~SerialLine() { Close(); }

// The time limit starts anew with each wait: at 1000 ms, a line that takes some bytes every 900 ms
// never times out, however long the data.
void SerialLine::Write(std::string_view bytes) {
    if (Fd_ < 0) throw IoError("write", Path_, EBADF, "not open", "serial line not open");
    while (!bytes.empty()) {
        ssize_t n = ::write(Fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) throw LineFailure("write", Path_, errno, "serial line write failed");
        // Reached when the line is full. What poll reports in revents is not examined; the next
        // write shows whether the line works.
        pollfd pfd{Fd_, POLLOUT, 0};
        int ready = ::poll(&pfd, 1, WriteTimeoutMs_);
        if (ready == 0) throw IoError("write", Path_, ETIMEDOUT, "timed out", "serial line timed out");
        if (ready < 0 && errno != EINTR) throw LineFailure("write", Path_, errno, "serial line failed");
    }
}

// Setting the descriptor to -1 lets the destructor follow an explicit Close without closing a
// reused number, and makes a later Write throw EBADF.
void SerialLine::Close() {
    if (Fd_ < 0) return;
    ::close(Fd_);
    Fd_ = -1;
}

}  // namespace vora::platform
