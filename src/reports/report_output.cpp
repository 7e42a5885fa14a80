#include "reports/report_output.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "calc/number_text.h"
#include "config/charset.h"
#include "config/printer_def.h"
#include "config/printer_setup.h"
#include "datafile/record_file.h"
#include "platform/files.h"
#include "platform/printer_device.h"
#include "platform/text_encoding.h"
#include "program/program.h"
#include "reports/report_lines.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace vora {
namespace {

constexpr size_t SendBytes = 1024 * 1024;  // output gathered before it is sent
const char CrLf[] = "\r\n";

std::string TitleDate(const platform::DateTime& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.Month, d.Day, d.Year);
    return buf;
}

// Collects output and hands it on in large pieces.
class PageWriter {
public:
    explicit PageWriter(const std::function<void(std::string_view)>& send) : Send_(send) { Out_.reserve(SendBytes + 4096); }
    std::string& out() { return Out_; }
    void SendIfFull() {
        if (Out_.size() >= SendBytes) Send();
    }
    void Send() {
        if (!Out_.empty()) Send_(Out_);
        Out_.clear();
    }

private:
    const std::function<void(std::string_view)>& Send_;
    std::string Out_;
};

// The message box closed however the output ends.
struct WorkingBox {
    Program& P;
    explicit WorkingBox(Program& prog) : P(prog) {
        std::string none;
        MessageBox(P, " Working... ", none, 0, BoxMode::LeaveOpen);
        FlushScreen(P, false);
    }
    ~WorkingBox() { CloseWindow(P); }
    WorkingBox(const WorkingBox&) = delete;
    WorkingBox& operator=(const WorkingBox&) = delete;
};

// Trailing blanks dropped: a header or footer of 78 characters after a
// margin would run past the carriage and push every page down a line.
std::string_view WithoutTrailingBlanks(std::string_view line) {
    // The result points into the argument and lives no longer than it; a line of blanks gives an
    // empty view.
    const size_t end = line.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
}

}  // namespace

void WriteReportPages(Program& p, ProducedReport& r, const std::function<void(std::string_view)>& send) {
    const PageLayout& page = p.Report.Page;
    const int pageLength = page.PageLength < 1 ? 60 : page.PageLength;
    const std::string margin(static_cast<size_t>(std::max(page.LeftMargin, 0)), ' ');
    const int titleWidth = page.LineWidth - static_cast<int>(margin.size());
    int width = titleWidth;
    if (!r.Columns.empty() && r.Columns.front().Width > width) width = 80;
    const std::vector<size_t> breaks = LineBreaks(r, width);
    const int n = static_cast<int>(breaks.size());
    const int linesPerRecord = n + 1 + (page.DoubleSpacing ? 1 : 0);
    // A page too short for one record still takes one.
    const int perPage = std::max((pageLength - 12 - n) / linesPerRecord, 1);
    const int total = static_cast<int>(r.RecOrder.size());
    const int pages = std::max((total + perPage - 1) / perPage, 1);

    const std::string title = "Report from " + p.Settings.DatafileName + " file on " + TitleDate(p.Clock.Now()) +
                              "." + std::string(static_cast<size_t>(std::max(titleWidth - 56, 0)), ' ') + "Page";

    PageWriter w(send);
    std::string& out = w.out();
    auto text = [&](std::string& to, std::string_view line) {
        to += WithoutTrailingBlanks(margin + std::string(line));
        to += CrLf;
    };
    // What every page repeats is made once: after the title line, the
    // header text and the column headings; the footer text that ends a page.
    std::string afterTitle = CrLf;
    text(afterTitle, page.HeaderText);
    afterTitle += CrLf;
    AppendPrintedLine(afterTitle, r.HeadingLine, breaks, margin);
    afterTitle += CrLf;
    std::string pageEnd = "\r\n\r\n\r\n";
    text(pageEnd, page.FooterText);
    pageEnd += "\f";
    const std::string ofPages = " of" + NumberToText(pages);
    auto frame = [&](int number) {
        text(out, title + NumberToText(number) + " " + ofPages);
        out += afterTitle;
    };
    const PrintedReportLine printed(r, breaks, margin);

    std::fill(r.ReportTotals.begin(), r.ReportTotals.end(), 0.0);
    int pageNumber = 1;
    frame(pageNumber);
    for (int i = 1; i <= total; ++i) {
        const std::string_view record = PeekRecord(p, r.RecOrder[static_cast<size_t>(i - 1)]);
        AddToTotals(r, record, 1);
        printed.Append(out, record);
        if (page.DoubleSpacing) out += CrLf;
        if (i % perPage == 0 && i != total) {
            out += pageEnd;
            frame(++pageNumber);
        }
        w.SendIfFull();
    }
    const int onLastPage = total - (pages - 1) * perPage;
    for (int k = 0; k < (perPage - onLastPage) * linesPerRecord; ++k) out += CrLf;
    BuildSummaryLines(r, p.Fields);
    for (const std::string* closing : {&std::as_const(r.Summary), &std::as_const(r.FldLine), &std::as_const(r.TotLine),
                                    &std::as_const(r.AvgLine), &page.FooterText})
        text(out, *closing);
    out += "\f\r\n";
    w.Send();
}

bool OutputReport(Program& p, const std::string& target, bool overwrite) {
    ProducedReport& r = p.Report.Last;
    const PrinterCodes codes = BuildPrinterCodes(p.Settings);
    std::string error;
    bool failed = false;
    if (!codes.SetupFault.empty() && platform::IsPrintDeviceName(target)) {
        // A printer is not sent codes it cannot be meant to get.
        error = SetupFaultNote(codes.SetupFault);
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
                error = NotPrintedNote(p.Settings, target, e.what());
                throw;
            }
        };
        // The printer codes stay bytes; the report's text takes the file's character set.
        const platform::Charset charset = TextFileCharset(p.Settings, target);
        try {
            if (overwrite) {
                // Written beside the old file and put in its place at the end,
                // a piece at a time, so that a long report is never held whole.
                std::optional<platform::AtomicFileWriter> file;
                writing([&] { file.emplace(target); });
                writing([&] { file->Append(codes.Start); });
                std::string converted;
                WriteReportPages(p, r, [&](std::string_view bytes) {
                    converted.clear();
                    platform::AppendInCharset(converted, bytes, charset);
                    writing([&] { file->Append(converted); });
                });
                writing([&] { file->Commit(); });
            } else {
                std::unique_ptr<platform::PrintDevice> device;
                writing([&] { device = std::make_unique<platform::PrintDevice>(target); });
                writing([&] { device->Write(codes.Start); });
                std::string converted;
                WriteReportPages(p, r, [&](std::string_view bytes) {
                    if (charset != platform::Charset::Cp437) {
                        converted.clear();
                        platform::AppendInCharset(converted, bytes, charset);
                        bytes = converted;
                    }
                    writing([&] { device->Write(bytes); });
                });
                writing([&] { device->Close(); });
            }
        } catch (const platform::IoError&) {
            if (!failed) throw;
        }
    }
    if (!failed) {
        if (!codes.SetupFault.empty()) NoteForNextKey(p, WithoutCodesNote(target, codes.SetupFault));
        return true;
    }
    NoteForNextKey(p, error);
    p.Console->Bell();
    std::string answer;
    MessageBox(p, "Device Not Ready or Output Error", answer, 0, BoxMode::Normal);
    return false;
}

}  // namespace vora
