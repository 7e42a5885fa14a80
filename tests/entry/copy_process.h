// A copy of the program in a process of its own, on datafile T in the
// current directory. The test sends it keys over a socket; the copy types
// them until they run out and answers with what the user saw and what it
// holds of the record on screen. The two copies of a test share nothing
// but the files, as two copies in two terminals would.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "designer/save_design.h"
#include "entry/two_copies_fixture.h"

namespace vora::testing {

// What the copy holds of the record on screen after a request.
struct CopyView {
    int CurrentRecord = 0;
    int NextRecordNumber = 0;
    bool RecordClean = true;
    std::string StoredRecord;
};

class CopyProcess {
public:
    enum class Request : char { Keys = 'K', Modify = 'M', Reopen = 'O', Quit = 'Q' };

    CopyProcess() = default;
    CopyProcess(const CopyProcess&) = delete;
    CopyProcess& operator=(const CopyProcess&) = delete;
    ~CopyProcess() { Stop(); }

    // Forks the copy and opens T in it; false when it could not.
    bool Start() {
        Stop();
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return false;
        std::fflush(stdout);  // or the child would write what is buffered again
        Pid_ = fork();
        if (Pid_ == 0) {
            close(ends[0]);
            _exit(Serve(ends[1]));
        }
        close(ends[1]);
        Fd_ = ends[0];
        return Pid_ > 0 && Receive();
    }
    // Types `keys` (key-script notation) into the copy's data entry screen.
    bool Run(const std::string& keys) { return Ask(Request::Keys, keys); }
    // As Run in two halves, so that both copies can type at the same time:
    // Begin hands the copy its keys, Finish waits until it has typed them.
    bool Begin(const std::string& keys) { return Pid_ > 0 && Send(Request::Keys, keys); }
    bool BeginModify() { return Pid_ > 0 && Send(Request::Modify, ""); }
    bool BeginReopen() { return Pid_ > 0 && Send(Request::Reopen, ""); }
    // Whether the copy has done what it was handed (Finish will not wait).
    bool Done() const {
        pollfd ready{Fd_, POLLIN, 0};
        return Pid_ > 0 && poll(&ready, 1, 0) == 1;
    }
    bool Finish() { return Pid_ > 0 && Receive(); }
    // The copy leaves its datafile, widens CITY by one in the designer and
    // opens the datafile again.
    bool Modify() { return Ask(Request::Modify, ""); }
    // The copy starts again and opens T.
    bool Reopen() { return Ask(Request::Reopen, ""); }
    void Stop() {
        if (Pid_ <= 0) return;
        Send(Request::Quit, "");
        close(Fd_);
        int status = 0;
        waitpid(Pid_, &status, 0);
        Pid_ = -1;
    }

    bool Running() const { return Pid_ > 0; }
    const CopyView& records() const { return View_; }
    bool Showed(const std::string& text) const { return Shown_.find(text) != std::string::npos; }
    // Why the last request failed.
    const std::string& failure() const { return Failure_; }

private:
    // The copy's side: answers requests until told to quit.
    static int Serve(int fd) {
        Copy copy;
        bool ok = copy.Open();
        for (;;) {
            CopyView v;
            if (copy.P) {
                const RecordState& r = copy.records();
                v = {r.CurrentRecord, r.NextRecordNumber, r.RecordClean, r.StoredRecord};
            }
            if (!Reply(fd, ok, v, copy.Shown)) return 1;
            char kind = 0;
            std::string payload;
            if (!ReadMessage(fd, kind, payload) || kind == static_cast<char>(Request::Quit)) return 0;
            copy.Shown.clear();
            switch (static_cast<Request>(kind)) {
                case Request::Keys:
                    ok = copy.RunChecked(payload);
                    break;
                case Request::Modify:
                    ok = ModifyDatafile(copy);
                    break;
                case Request::Reopen:
                    ok = copy.Open();
                    break;
                default:
                    ok = false;
            }
        }
    }
    static bool ModifyDatafile(Copy& copy) {
        CloseRecordFile(*copy.P);
        HeadlessProgram designer;
        designer.StartProgram("");
        InitWindowing(*designer.P);
        if (!LoadDesign(*designer.P, "T.SCR")) return false;
        designer.P->Fields.At(2).Width += 1;
        return SaveDesign(*designer.P, "T.SCR") && copy.Open();
    }

    bool Ask(Request kind, const std::string& payload) {
        if (Pid_ <= 0) {
            Failure_ = "the copy is not running";
            return false;
        }
        return Send(kind, payload) && Receive();
    }
    bool Send(Request kind, const std::string& payload) {
        const char k = static_cast<char>(kind);
        return WriteMessage(Fd_, k, payload);
    }
    bool Receive() {
        std::string body;
        char ok = 0;
        if (!ReadMessage(Fd_, ok, body)) {
            int status = 0;
            waitpid(Pid_, &status, 0);
            Pid_ = -1;
            Failure_ = WIFSIGNALED(status) ? "the copy was ended by signal " + std::to_string(WTERMSIG(status))
                                           : "the copy ended with " + std::to_string(WEXITSTATUS(status));
            return false;
        }
        size_t at = 0;
        View_.CurrentRecord = TakeInt(body, at);
        View_.NextRecordNumber = TakeInt(body, at);
        View_.RecordClean = TakeInt(body, at) != 0;
        View_.StoredRecord = TakeString(body, at);
        Shown_ = TakeString(body, at);
        Failure_ = ok == '1' ? "" : "the copy's request failed";
        return ok == '1';
    }

    static bool Reply(int out, bool ok, const CopyView& v, const std::string& shown) {
        std::string body;
        PutInt(body, v.CurrentRecord);
        PutInt(body, v.NextRecordNumber);
        PutInt(body, v.RecordClean);
        PutString(body, v.StoredRecord);
        PutString(body, shown);
        return WriteMessage(out, ok ? '1' : '0', body);
    }

    // A message is a kind byte, a length of four bytes and the body.
    static bool WriteMessage(int fd, char kind, const std::string& body) {
        std::string m(1, kind);
        PutString(m, body);
        return WriteAll(fd, m.data(), m.size());
    }
    static bool ReadMessage(int fd, char& kind, std::string& body) {
        char head[5];
        if (!ReadAll(fd, head, sizeof head)) return false;
        kind = head[0];
        size_t at = 1;
        const std::string h(head, sizeof head);
        body.assign(static_cast<size_t>(static_cast<uint32_t>(TakeInt(h, at))), '\0');
        return body.empty() || ReadAll(fd, body.data(), body.size());
    }
    static void PutInt(std::string& s, int v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    static void PutString(std::string& s, const std::string& v) {
        PutInt(s, static_cast<int>(v.size()));
        s += v;
    }
    static int TakeInt(const std::string& s, size_t& at) {
        uint32_t u = 0;
        for (int i = 0; i < 4 && at < s.size(); ++i, ++at)
            u |= static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << (8 * i);
        return static_cast<int>(u);
    }
    static std::string TakeString(const std::string& s, size_t& at) {
        const auto n = static_cast<size_t>(static_cast<uint32_t>(TakeInt(s, at)));
        std::string v = s.substr(at < s.size() ? at : s.size(), n);
        at += n;
        return v;
    }
    // A copy that ended is a failed request, not a SIGPIPE that ends the test.
    static bool WriteAll(int fd, const char* p, size_t n) {
        while (n > 0) {
            const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            p += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }
    static bool ReadAll(int fd, char* p, size_t n) {
        while (n > 0) {
            const ssize_t r = read(fd, p, n);
            if (r <= 0) return false;
            p += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    }

    pid_t Pid_ = -1;
    int Fd_ = -1;
    CopyView View_;
    std::string Shown_, Failure_;
};

}  // namespace vora::testing
