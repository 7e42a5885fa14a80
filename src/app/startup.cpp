#include "app/startup.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/opening_menu.h"
#include "config/colours.h"
#include "config/config_file.h"
#include "config/directories.h"
#include "config/printer_def.h"
#include "datafile/datafile_lock.h"
#include "datafile/design_switch.h"
#include "datafile/record_file.h"
#include "datafile/record_history.h"
#include "datafile/screen_file.h"
#include "entry/data_entry.h"
#include "interchange/import_into.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "record_view/record_screen.h"
#include "reports/report_def.h"
#include "ui/file_services.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

std::string WithSeparator(std::string dir) {
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
    return dir;
}

// Why `file` cannot be read, or "" when it can.
std::string WhyUnreadable(const std::string& file) {
    switch (platform::CheckFileAccess(file)) {
        case platform::FileAccess::NotFound: return "not found";
        case platform::FileAccess::NotRegular: return "not a regular file";
        case platform::FileAccess::NoPermission: return "permission denied";
        default: return "";
    }
}

// The note that says why the datafile was not opened (or opened for viewing
// only); "" when it opened for writing.
std::string RecordFileNote(RecordFileOpen how, const std::string& file) {
    switch (how) {
        case RecordFileOpen::ReadWrite: return "";
        case RecordFileOpen::ReadOnly: return file + " is read-only: changes cannot be saved";
        case RecordFileOpen::DirectoryReadOnly:
            return "The directory of " + file + " cannot be written: changes cannot be saved";
        case RecordFileOpen::NotRegular: return "Cannot open " + file + ": not a regular file";
        case RecordFileOpen::NoPermission: return "Cannot open " + file + ": permission denied";
        case RecordFileOpen::CannotCreate: return "Cannot create " + file + ": permission denied";
        case RecordFileOpen::LockUnavailable:
            return "The lock file beside " + file + " cannot be made or opened: changes cannot be saved";
    }
    return "";
}

// A command-line argument as a datafile name: the directory as typed, the
// name in capitals, without the extension of one of the datafile's files.
std::string DatafileArgument(const PathParts& parts) {
    const std::string extension = platform::AsciiUpper(parts.Extension);
    const bool ownFile = extension.empty() || extension == ".SCR" || extension == ".QBX" || extension == ".CAL";
    return parts.Directory + platform::AsciiUpper(parts.Base) + (ownFile ? "" : extension);
}

}  // namespace

void StartUp(Program& p, platform::DirectoryListings* listings) {
    Settings& s = p.Settings;
    s.DisplayType = DetectDisplay(p);
    InitWindowing(p);
    CloseAllFiles(p);
    // Host directory names keep their case: upper-casing a Unix path would lose it.
    s.ProgramDir = WithSeparator(platform::CurrentDirectory());
    // Both files are nearly always in the program directory, and often
    // missing: one read of it serves both.
    platform::DirectoryListings own;
    platform::DirectoryListings& atStart = listings ? *listings : own;
    LoadConfig(p, &atStart);
    if (s.PrintDef.empty()) s.PrintDef = "GENERIC.PRN";
    LoadPrinterDef(p, s.PrintDef, &atStart);
    ApplyColours(p);
    OpenWindow(p, 1, 1, 25, 80, s.TextAttr, s.TextAttr, 0);
    s.StartDir = s.ProgramDir;
    EnterDataDirectory(p, "New Data Directory: ");
    SettleDirectorySettings(p);
    // Relative names now mean another directory.
    if (WithSeparator(platform::CurrentDirectory()) != s.ProgramDir) atStart.Forget();
}

void CloseAllFiles(Program& p) { CloseRecordFile(p); }

namespace {

bool OpenDatafileOnce(Program& p, platform::DirectoryListings* listings) {
    Settings& s = p.Settings;
    if (s.DatafileName.empty()) return false;
    p.Records = RecordState{};
    OpenHistory(p);  // nothing to undo yet
    p.Search = SearchState{};  // the query belongs to the datafile
    ResetReportDefinition(p.Report);
    CancelImport(p);
    // A datafile that cannot be opened says why, on the screen it returns to.
    // A new datafile whose switch was cut off has no ScreenFile until it is
    // finished, which loading the ScreenFile does.
    const std::string screenFile = s.DatafileName + ".SCR";
    if (const std::string why = WhyUnreadable(screenFile);
        !why.empty() && !platform::PathExists(SwitchMarkerPath(s.DatafileName))) {
        NoteForNextKey(p, "Cannot open " + screenFile + ": " + why);
        return false;
    }
    // The look-ups of the opening share one read of the directory.
    platform::DirectoryListings own;
    platform::DirectoryListings& opening = listings ? *listings : own;
    if (!LoadScreenFile(p, LoadPurpose::DataEntry, &opening)) {
        const std::string calcFile = s.DatafileName + ".CAL";
        if (p.Records.Failure)  // an interrupted rewrite that could not be finished
            NoteForNextKey(p, FailureNote(*p.Records.Failure));
        else if (platform::CheckFileAccess(calcFile) == platform::FileAccess::NoPermission)
            NoteForNextKey(p, "Cannot open " + calcFile + ": permission denied");
        else
            NoteForNextKey(p, "Cannot open " + screenFile + ": not a valid screen file");
        return false;
    }
    p.Entry.LastAnswer = "\r";
    p.Calc.Autocalc = s.AutocalcAtOpen;
    if (p.Fields.RecordLength <= 0) {
        // Records of no bytes cannot be counted or told apart.
        std::string answer;
        MessageBox(p, " Every field has width 0 - datafile cannot be opened ", answer, 0, BoxMode::Normal);
        return false;
    }
    const std::string recordFile = s.DatafileName + ".QBX";
    RecordFileOpen how = RecordFileOpen::ReadWrite;
    try {
        how = OpenRecordFile(p, &opening);
    } catch (const platform::IoError& e) {
        // A RecordFile that cannot be opened or counted leaves the datafile closed.
        CloseRecordFile(p);
        NoteForNextKey(p, FailureNote(e));
        return false;
    }
    std::string note = RecordFileNote(how, recordFile);
    if (note.empty() && p.Records.NoLocks)
        note = "The disk of " + recordFile + " keeps no locks: copies sharing it are not kept apart";
    if (!note.empty()) NoteForNextKey(p, note);
    if (Opened(how)) NoteRecordLimit(p);
    return Opened(how);
}

// Whether the open RecordFile and the layout loaded are the ones the
// datafile has, seen while no other copy rewrites it.
bool FilesBelongTogether(Program& p) {
    DatafileHold hold(p);
    if (!hold.ok()) return true;  // no turns to take: as it stands
    try {
        return DatafileInPlace(p);
    } catch (const platform::IoError&) {
        return true;  // the next write looks again, and tells of a failure there
    }
}

}  // namespace

bool OpenDatafile(Program& p, platform::DirectoryListings* listings) {
    // Another copy may put a new design in place between the reading of the
    // ScreenFile and the opening of the records, which would then be cut in
    // the old layout: the datafile is opened again.
    for (int attempt = 1;; ++attempt) {
        if (!OpenDatafileOnce(p, attempt == 1 ? listings : nullptr)) return false;
        if (attempt == 3 || FilesBelongTogether(p)) return true;
        CloseRecordFile(p);
    }
}

Next RunDatafiles(Program& p, platform::DirectoryListings* listings) {
    for (;;) {
        if (!OpenDatafile(p, std::exchange(listings, nullptr))) return Next::OpeningMenu;
        const Next next = DataEntryScreen(p);
        if (next != Next::OpenOther) return next;
        CloseAllFiles(p);
    }
}

bool RunProgram(Program& p, const std::string& argument) {
    // A datafile named on the command line opens in the moment of the start.
    platform::DirectoryListings atStart;
    StartUp(p, &atStart);
    std::string arg = argument;
    while (!arg.empty() && arg.front() == ' ') arg.erase(0, 1);
    Next next = Next::OpeningMenu;
    platform::DirectoryListings* start = nullptr;
    if (!arg.empty() && !p.Console->KeyWaiting()) {
        // Host directory names keep their case; the datafile's name is in capitals.
        const PathParts parts = SplitPath(arg);
        if (platform::AsciiUpper(parts.Extension).find(".ACT") != std::string::npos) {
            p.Settings.PendingDatafile = parts.Directory + platform::AsciiUpper(parts.Base);
        } else {
            p.Settings.DatafileName = DatafileArgument(parts);
            next = Next::OpenOther;
            start = &atStart;
        }
    }
    try {
        while (next != Next::EndProgram) {
            try {
                next = next == Next::OpenOther ? RunDatafiles(p, std::exchange(start, nullptr)) : OpeningMenu(p);
            } catch (const platform::IoError& e) {
                // A file failure outside the guarded operations: say so, close
                // everything and go back to the opening menu.
                while (p.Screen.Depth > 1) CloseWindow(p);
                CloseAllFiles(p);
                NoteFailure(p, e);
                std::string answer;
                MessageBox(p, " Disk/File Error ", answer, 0, BoxMode::Normal);
                next = Next::OpeningMenu;
            }
        }
    } catch (const platform::ScriptEnded&) {
        // The keys ran out: the program stops where it stands, its last
        // screen kept for the final write.
        return false;
    }
    CloseAllFiles(p);
    platform::ChangeDirectory(p.Settings.StartDir);
    while (p.Screen.Depth > 0) CloseWindow(p);
    return true;
}

}  // namespace vora
