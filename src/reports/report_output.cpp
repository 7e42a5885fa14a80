#include "reports/report_output.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "calc/number_text.h"
#include "config/charset.h"
#include "config/printer_def.h"
#include "config/printer_setup.h"
#include "datafile/record_file.h"
#include "platform/files.h"
#include "platform/printer_device.h"
#include "program/program.h"
#include "reports/report_lines.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace vora {
namespace {

constexpr size_t kSendBytes = 64 * 1024;  // output gathered before it is sent
const char kCrLf[] = "\r\n";

std::string TitleDate(const platform::DateTime& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month, d.day, d.year);
    return buf;
}

// Collects output and hands it on in large pieces.
class PageWriter {
public:
    explicit PageWriter(const std::function<void(std::string_view)>& send) : send_(send) { out_.reserve(kSendBytes + 4096); }
    std::string& out() { return out_; }
    void SendIfFull() {
        if (out_.size() >= kSendBytes) Send();
    }
    void Send() {
        if (!out_.empty()) send_(out_);
        out_.clear();
    }

private:
    const std::function<void(std::string_view)>& send_;
    std::string out_;
};

// The message box closed however the output ends.
struct WorkingBox {
    Program& p;
    explicit WorkingBox(Program& prog) : p(prog) {
        std::string none;
        MessageBox(p, " Working... ", none, 0, BoxMode::LeaveOpen);
        FlushScreen(p, false);
    }
    ~WorkingBox() { CloseWindow(p); }
    WorkingBox(const WorkingBox&) = delete;
    WorkingBox& operator=(const WorkingBox&) = delete;
};

// Trailing blanks dropped: a header or footer of 78 characters after a
// margin would run past the carriage and push every page down a line.
std::string_view WithoutTrailingBlanks(std::string_view line) {
    const size_t end = line.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
}

}  // namespace

void WriteReportPages(Program& p, ProducedReport& r, const std::function<void(std::string_view)>& send) {
    const PageLayout& page = p.report.Page;
    const int pageLength = page.PageLength < 1 ? 60 : page.PageLength;
    const std::string margin(static_cast<size_t>(std::max(page.LeftMargin, 0)), ' ');
    const int titleWidth = page.LineWidth - static_cast<int>(margin.size());
    int width = titleWidth;
    if (!r.Columns.empty() && r.Columns.front().width > width) width = 80;
    const std::vector<size_t> breaks = LineBreaks(r, width);
    const int n = static_cast<int>(breaks.size());
    const int linesPerRecord = n + 1 + (page.DoubleSpacing ? 1 : 0);
    // A page too short for one record still takes one.
    const int perPage = std::max((pageLength - 12 - n) / linesPerRecord, 1);
    const int total = static_cast<int>(r.RecOrder.size());
    const int pages = std::max((total + perPage - 1) / perPage, 1);

    const std::string title = "Report from " + p.settings.DatafileName + " file on " + TitleDate(p.clock.Now()) +
                              "." + std::string(static_cast<size_t>(std::max(titleWidth - 56, 0)), ' ') + "Page";

    PageWriter w(send);
    std::string& out = w.out();
    auto physical = [&](std::string_view line) {
        size_t from = 0;
        for (size_t i = 0; i <= breaks.size(); ++i) {
            const size_t to = i < breaks.size() ? std::min(breaks[i], line.size()) : line.size();
            std::string_view piece = line.substr(from, to - from);
            if (i == breaks.size()) piece = WithoutTrailingBlanks(piece);
            out += margin;
            out += piece;
            out += kCrLf;
            from = to;
        }
    };
    auto text = [&](std::string_view line) {
        out += WithoutTrailingBlanks(margin + std::string(line));
        out += kCrLf;
    };
    const std::string ofPages = " of" + NumberToText(pages);
    auto frame = [&](int number) {
        text(title + NumberToText(number) + " " + ofPages);
        out += kCrLf;
        text(page.HeaderText);
        out += kCrLf;
        physical(r.HeadingLine);
        out += kCrLf;
    };

    std::fill(r.ReportTotals.begin(), r.ReportTotals.end(), 0.0);
    int pageNumber = 1;
    frame(pageNumber);
    std::string line;
    for (int i = 1; i <= total; ++i) {
        const std::string_view record = PeekRecord(p, r.RecOrder[static_cast<size_t>(i - 1)]);
        AddToTotals(r, record, 1);
        line.clear();
        AppendReportLine(line, r, record);
        physical(line);
        if (page.DoubleSpacing) out += kCrLf;
        if (i % perPage == 0 && i != total) {
            out += "\r\n\r\n\r\n";
            text(page.FooterText);
            out += "\f";
            frame(++pageNumber);
        }
        w.SendIfFull();
    }
    const int onLastPage = total - (pages - 1) * perPage;
    for (int k = 0; k < (perPage - onLastPage) * linesPerRecord; ++k) out += kCrLf;
    BuildSummaryLines(r, p.fields);
    for (const std::string* closing : {&std::as_const(r.Summary), &std::as_const(r.FldLine), &std::as_const(r.TotLine),
                                    &std::as_const(r.AvgLine), &page.FooterText})
        text(*closing);
    out += "\f\r\n";
    w.Send();
}

bool OutputReport(Program& p, const std::string& target, bool overwrite) {
    ProducedReport& r = p.report.Last;
    const PrinterCodes codes = BuildPrinterCodes(p.settings);
    std::string error;
    bool failed = false;
    if (!codes.setupFault.empty() && platform::IsPrintDeviceName(target)) {
        // A printer is not sent codes it cannot be meant to get.
        error = SetupFaultNote(codes.setupFault);
        failed = true;
    } else {
        WorkingBox box(p);
        // Only a failing write is an output error; a failing read of the
        // record file goes on to the caller.
        auto writing = [&](auto&& op) {
            try {
                op();
            } catch (const platform::IoError& e) {
                failed = true;
                error = NotPrintedNote(p.settings, target, e.what());
                throw;
            }
        };
        try {
            if (overwrite) {
                // The printer codes stay bytes; the report's text takes the file's character set.
                std::string text = codes.start;
                WriteReportPages(p, r, [&](std::string_view bytes) { text += ForTextFile(p.settings, target, bytes); });
                writing([&] { platform::WriteFileAtomic(target, text); });
            } else {
                std::unique_ptr<platform::PrintDevice> device;
                writing([&] { device = std::make_unique<platform::PrintDevice>(target); });
                writing([&] { device->Write(codes.start); });
                WriteReportPages(p, r, [&](std::string_view bytes) {
                    writing([&] { device->Write(ForTextFile(p.settings, target, bytes)); });
                });
                writing([&] { device->Close(); });
            }
        } catch (const platform::IoError&) {
            if (!failed) throw;
        }
    }
    if (!failed) {
        if (!codes.setupFault.empty()) NoteForNextKey(p, WithoutCodesNote(target, codes.setupFault));
        return true;
    }
    NoteForNextKey(p, error);
    p.console->Bell();
    std::string answer;
    MessageBox(p, "Device Not Ready or Output Error", answer, 0, BoxMode::Normal);
    return false;
}

}  // namespace vora
