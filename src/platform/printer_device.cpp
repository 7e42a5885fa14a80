/*
 * Turns a device name into a target and carries one job to it. ResolvePrintDevice picks the target
 * from the name and the environment, and the PrintDevice constructor opens it, except that a
 * spooler job is only gathered in memory until Close picks its format and starts lp. Files and
 * programs then share one path: Write sends bytes to a single descriptor, which is either the file
 * or the pipe to the program. Close ends that descriptor before waiting for the program, and the
 * destructor abandons whatever is left.
 */
#include "platform/printer_device.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/file_observer.h"
#include "platform/files.h"
#include "platform/serial.h"

extern char** environ;

namespace vora::platform {
namespace {

// 1 to 3 for a printer name, 0 otherwise.
int PrinterPort(std::string_view name) {
    // Upper case first and one colon dropped, so "lpt2:" becomes "LPT2" and gives 2, while "LPT4"
    // gives 0 and is then treated as a file name.
    std::string u = AsciiUpper(name);
    if (!u.empty() && u.back() == ':') u.pop_back();
    if (u == "PRN") return 1;
    if (u.size() == 4 && u.compare(0, 3, "LPT") == 0 && u[3] >= '1' && u[3] <= '3') return u[3] - '0';
    return 0;
}

// 1 to 4 for a serial name ("COM2:" or "COM2:9600,N,8,1"), 0 otherwise.
int SerialPort(std::string_view name) {
    const std::string u = AsciiUpper(name);
    if (u.size() < 4 || u.compare(0, 3, "COM") != 0 || u[3] < '1' || u[3] > '4') return 0;
    // Only the end of the name or a colon may follow the digit: "COM2:9600,N,8,1" gives 2, but
    // "COM12" gives 0.
    return u.size() == 4 || u[4] == ':' ? u[3] - '0' : 0;
}

// "LPT2: " or "REPORT.TXT: ", to begin a message.
std::string Label(const std::string& name) {
    return !name.empty() && name.back() == ':' ? name + " " : name + ": ";
}

// The failure of `action` on device `name`, told as "LPT2: write failed: REASON".
IoError DeviceFailure(const std::string& name, const std::string& action, int err) {
    return IoError(action, name, err, std::strerror(err), Label(name) + action + " failed: " + std::strerror(err));
}

IoError OpenFailure(const std::string& path, int err) {
    return IoError("open", path, err, std::strerror(err), "cannot open " + path + ": " + std::strerror(err));
}

std::vector<std::string> SplitBlanks(std::string_view text) {
    // Quotes have no meaning here: `lp -d "My Queue"` becomes the four words lp, -d, "My and
    // Queue", quote marks included.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
        if (j > i) words.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// A mapping: "|program args", or a path.
bool FromMapping(std::string_view mapping, DeviceTarget& out, std::string& error) {
    if (!mapping.empty() && mapping.front() == '|') {
        out.Kind = DeviceTarget::Kind::Program;
        out.Program = SplitBlanks(mapping.substr(1));
        if (out.Program.empty()) {
            error = "no program named after \"|\"";
            return false;
        }
        return true;
    }
    out.Kind = DeviceTarget::Kind::File;
    out.Path = std::string(mapping);
    return true;
}

std::string Mapping(const std::string& variable) {
    const char* v = std::getenv(variable.c_str());
    // An unset variable and one set to nothing look the same to the callers: no mapping.
    return v ? v : "";
}

bool IsCharacterDevice(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a terminal device counts as the device.
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Writes every byte to a file, device or pipe. A pipe whose reader has gone
// gives EPIPE here rather than a SIGPIPE that would end the program.
void WriteAll(int fd, std::string_view bytes, const std::string& name) {
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    // Blocking covers this thread only. The signal from a broken pipe then stays pending while
    // write reports EPIPE.
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    int err = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write that takes nothing and reports no error becomes EIO, as trying again could
            // loop forever.
            err = n < 0 ? errno : EIO;
            break;
        }
    }
    if (err == EPIPE) {
        const timespec zero{};
        // The pending SIGPIPE must be taken off before the old mask comes back, or it would be
        // delivered at that moment. The zero timeout keeps this from waiting if none is pending.
        sigtimedwait(&pipeSet, nullptr, &zero);  // the one this write raised
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (err != 0) throw DeviceFailure(name, "write", err);
}

// The first line the program wrote to its standard error.
std::string FirstErrorLine(int fd) {
    if (fd < 0) return "";
    char buf[256];
    // The program's standard error shares this descriptor's file offset, which its writes have
    // moved to the end, so the read names offset 0 itself. A first line longer than 256 bytes is
    // cut there.
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    if (n <= 0) return "";
    std::string line(buf, static_cast<size_t>(n));
    line = line.substr(0, line.find('\n'));
    return line;
}

constexpr const char* MappingKinds = "a file, a device or |program";

}  // namespace

bool IsPrintDeviceName(std::string_view name) { return PrinterPort(name) != 0 || SerialPort(name) != 0; }

bool HoldsPrinterCodes(std::string_view job) {
    for (char ch : job) {
        // Where char is signed, bytes from 128 up would be negative and pass the test for less
        // than 32; the cast keeps code page 437 letters from counting as control codes.
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 32 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 127) return true;
    }
    return false;
}

SpoolerJob MakeSpoolerJob(std::string_view job) {
    SpoolerJob out;
    if (HoldsPrinterCodes(job)) {
        out.Command = {"lp", "-o", "raw"};
        out.Bytes = std::string(job);
        return out;
    }
    out.Command = {"lp", "-o", "document-format=text/plain"};
    // A line end after the last form feed would make CUPS print a blank page.
    const size_t lastFeed = job.find_last_of('\f');
    // "A\f\r\n" becomes "A\f", while "A\fB\r\n" stays whole because text follows the feed. A job
    // without a form feed keeps its line ends.
    if (lastFeed != std::string_view::npos && job.find_first_not_of("\r\n", lastFeed + 1) == std::string_view::npos)
        job = job.substr(0, lastFeed + 1);
    out.Bytes.reserve(job.size() + job.size() / 8);
    for (char ch : job) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 128)
            out.Bytes += ch;
        else
            AppendUtf8(out.Bytes, Cp437ToUnicode(c));
    }
    return out;
}

std::string PrintRouteText(std::string_view name) {
    // The choices here follow the same order as in ResolvePrintDevice, a mapping before the
    // default; a change to one must be made in the other or the text will mislead.
    if (const int lpt = PrinterPort(name)) {
        const std::string port = "LPT" + std::to_string(lpt) + ":";
        const std::string variable = "VORA_LPT" + std::to_string(lpt);
        const std::string mapping = Mapping(variable);
        if (!mapping.empty()) return port + " goes to " + variable + "=" + mapping;
        if (lpt != 1) return "set " + variable + " to " + MappingKinds;
        return port + " goes to the CUPS default queue, choose a queue with lpoptions -d QUEUE, lpstat -e lists the" +
               " queues, or set " + variable + " to " + MappingKinds;
    }
    if (const int com = SerialPort(name)) {
        const std::string variable = "VORA_COM" + std::to_string(com);
        const std::string mapping = Mapping(variable);
        const std::string port = "COM" + std::to_string(com) + ":";
        if (!mapping.empty()) return port + " goes to " + variable + "=" + mapping;
        return port + " is /dev/ttyS" + std::to_string(com - 1) + ", or set " + variable + " to " + MappingKinds;
    }
    return "";
}

bool ResolvePrintDevice(std::string_view name, DeviceTarget& out, std::string& error) {
    // Clears what an earlier call left in the target. The error text is set only when the result
    // is false.
    out = DeviceTarget{};
    if (const int lpt = PrinterPort(name)) {
        const std::string variable = "VORA_LPT" + std::to_string(lpt);
        const std::string mapping = Mapping(variable);
        if (!mapping.empty()) return FromMapping(mapping, out, error);
        if (lpt != 1) {
            error = "not mapped (set " + variable + ")";
            return false;
        }
        out.Kind = DeviceTarget::Kind::Spooler;
        return true;
    }
    if (const int com = SerialPort(name)) {
        const std::string mapping = Mapping("VORA_COM" + std::to_string(com));
        // A mapped path that is not a device is a file; a device gets the line settings.
        if (!mapping.empty() && (mapping.front() == '|' || !IsCharacterDevice(mapping)))
            return FromMapping(mapping, out, error);
        out.Kind = DeviceTarget::Kind::SerialLine;
        // The name is kept whole, so that line parameters such as the "9600,N,8,1" after "COM2:"
        // reach SerialLine.
        out.LineText = std::string(name);
        return true;
    }
    out.Kind = DeviceTarget::Kind::File;
    out.Path = HostPath(name);
    if (out.Path.empty()) {
        error = "no device named";
        return false;
    }
    return true;
}

PrintDevice::PrintDevice(std::string_view name) : Name_(name) {
    DeviceTarget target;
    std::string error;
    if (!ResolvePrintDevice(name, target, error)) throw IoError("open", Name_, ENODEV, error, Label(Name_) + error);
    switch (target.Kind) {
        case DeviceTarget::Kind::File:
            if (const int err = FaultBefore(FileOp::Open))
                throw OpenFailure(target.Path, err);
            Fd_ = ::open(target.Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
            if (Fd_ < 0) throw OpenFailure(target.Path, errno);
            ToFile_ = true;
            return;
        case DeviceTarget::Kind::SerialLine:
            Serial_ = std::make_unique<SerialLine>(target.LineText);
            return;
        case DeviceTarget::Kind::Spooler:
            // Nothing is opened or started yet: whether the job goes raw or as text depends on all
            // of its bytes.
            Spooler_ = true;
            return;
        case DeviceTarget::Kind::Program:
            Start(std::move(target.Program));
            return;
    }
}

// Runs `program` without a shell, the job going to its standard input.
void PrintDevice::Start(std::vector<std::string> program) {
    int in[2];
    // Close-on-exec keeps the program from inheriting the write end of its own input, which would
    // stop it from ever seeing the end of the job. The copy made as descriptor 0 does not carry
    // the flag.
    if (::pipe2(in, O_CLOEXEC) != 0)
        throw IoError("start", Name_, errno, std::strerror(errno), "cannot make a pipe");
    // A memory file rather than a pipe: nobody reads the errors until the program has ended, and a
    // full pipe would block it. If none can be made, the errors go to /dev/null and the failure
    // message is a general one.
    ErrFd_ = ::memfd_create("vora-print-errors", MFD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);  // "request id is ..." stays off the screen
    if (ErrFd_ >= 0)
        posix_spawn_file_actions_adddup2(&actions, ErrFd_, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    // The program starts with default signal actions and nothing blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    // Ignored signals and the signal mask carry over into a new program, and the two settings
    // above take effect only with these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    // The pointers lead into the strings of `program`, which must stay unchanged until the spawn
    // call returns.
    for (std::string& word : program) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int rc = ::posix_spawnp(&Pid_, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    // The read end is closed by now in either case; had it stayed open here, a program that quit
    // would never show up as EPIPE. The error code is in rc, not errno. Everything is released
    // before the throw because a constructor that throws runs no destructor.
    if (rc != 0) {
        ::close(in[1]);
        Pid_ = -1;
        if (ErrFd_ >= 0) ::close(ErrFd_);
        ErrFd_ = -1;
        throw IoError("start", program[0], rc, std::strerror(rc),
                      "cannot start " + program[0] + ": " + std::strerror(rc));
    }
    Fd_ = in[1];
}

// Waits for the program to end; what went wrong in its own words, or "" when
// it succeeded.
std::string PrintDevice::WaitForProgram() {
    // Fd_ must be closed before this is called, as a program that reads its input to the end would
    // otherwise wait for more while this waits for it.
    int status = 0;
    while (::waitpid(Pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The process is reaped, and clearing the id keeps Abandon from waiting for it a second time.
    Pid_ = -1;
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::string why = FirstErrorLine(ErrFd_);
    if (ErrFd_ >= 0) ::close(ErrFd_);
    ErrFd_ = -1;
    // Exit status 0 is success even if the program wrote warnings to its standard error.
    if (ok) return "";
    if (!why.empty()) return Label(Name_) + why;
    std::string what = Label(Name_) + "the print program failed";
    // A program ended by a signal has no exit status, so the message then stops at "failed".
    if (WIFEXITED(status)) what += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return what;
}

PrintDevice::~PrintDevice() { Abandon(); }

void PrintDevice::Write(std::string_view bytes) {
    if (Serial_) {
        Serial_->Write(bytes);
        return;
    }
    if (Spooler_) {
        Job_ += bytes;
        return;
    }
    if (Fd_ < 0) throw IoError("write", Name_, EBADF, "not open", Label(Name_) + "not open");
    if (const int err = ToFile_ ? FaultBefore(FileOp::Write) : 0)
        throw DeviceFailure(Name_, "write", err);
    try {
        WriteAll(Fd_, bytes, Name_);
    } catch (const IoError& e) {
        // Without a program behind the descriptor there are no better words to be had, and the
        // write error goes on as it is.
        if (Pid_ <= 0) throw;
        // A program that stopped reading said why, as a rule: its words rather than the pipe's.
        ::close(Fd_);
        Fd_ = -1;
        const std::string why = WaitForProgram();
        // The program exited with 0 but did not take the whole job, so the write still counts as
        // failed, with the pipe's error.
        if (why.empty()) throw;
        throw IoError(e.Action, e.Path, e.Errnum, why, why);
    }
}

void PrintDevice::Close() {
    if (Serial_) {
        Serial_->Close();
        Serial_.reset();
        return;
    }
    if (Spooler_) {
        // The whole job is known now: it goes as text or raw.
        Spooler_ = false;
        // Spooler_ is already false here, so the Write below goes to lp's pipe instead of back
        // into Job_.
        SpoolerJob job = MakeSpoolerJob(Job_);
        Job_.clear();
        Start(std::move(job.Command));
        Write(job.Bytes);
    }
    int err = 0;
    // Closing the pipe tells the program that the job is complete. A close error is held back
    // until the program has been waited for, and the program's own failure is reported in its
    // place if there is one.
    if (Fd_ >= 0 && ::close(Fd_) != 0) err = errno;
    Fd_ = -1;
    if (Pid_ > 0) {
        const std::string why = WaitForProgram();
        if (!why.empty()) throw IoError("print on", Name_, EIO, why, why);
    }
    if (err != 0) throw DeviceFailure(Name_, "close", err);
}

// Runs from the destructor, so errors are dropped. It is harmless after Close, whose cleared
// fields leave nothing to do. The descriptor goes before the wait here too, or the program might
// never end.
void PrintDevice::Abandon() noexcept {
    Serial_.reset();
    Spooler_ = false;
    Job_.clear();
    if (Fd_ >= 0) ::close(Fd_);
    Fd_ = -1;
    if (Pid_ > 0) {
        int status = 0;
        while (::waitpid(Pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Pid_ = -1;
    if (ErrFd_ >= 0) ::close(ErrFd_);
    ErrFd_ = -1;
}

bool SendPrintJob(std::string_view device, std::string_view bytes, std::string& error) {
    try {
        PrintDevice out(device);
        out.Write(bytes);
        // Close is part of the result: a program's failing exit status shows only here. When
        // anything throws, the destructor of `out` cleans up before the handler runs.
        out.Close();
        return true;
    } catch (const IoError& e) {
        error = e.what();
        return false;
    }
}

}  // namespace vora::platform
