// vora: a menu-driven flat-file data manager for the text terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/startup.h"
#include "interchange/batch.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "platform/key_script.h"
#include "platform/standard_streams.h"
#include "platform/terminal_console.h"
#include "program/program.h"

namespace {

// Goes to standard output for --help and to standard error after a wrong argument. The options are
// parsed by hand in main and RunBatchCommand, so a change there needs the same change here.
constexpr const char* Usage =
    "Usage: vora [DATAFILE]\n"
    "       vora --keys SCRIPT [--screen OUT] [--attrs] [DATAFILE]\n"
    "       vora --export [--cp437] DATAFILE [FILE]\n"
    "       vora --import [--header] FILE DATAFILE\n"
    "       vora --run ACTIONFILE\n"
    "       vora --keytest\n"
    "       vora --help | --version\n"
    "\n"
    "A menu-driven flat-file data manager for the text terminal.\n"
    "\n"
    "  DATAFILE          open this datafile (NAME for NAME.SCR, NAME.QBX, NAME.CAL)\n"
    "  --keys SCRIPT     run headless, reading keys from SCRIPT (\"-\" for standard input)\n"
    "  --screen OUT      write the screens of --keys to OUT (default standard output)\n"
    "  --attrs           follow each screen with its attribute bytes in hexadecimal\n"
    "  --export          write every record of DATAFILE as comma-delimited lines in\n"
    "                    UTF-8, appended to FILE (default standard output)\n"
    "  --cp437           with --export: the stored code page 437 bytes, not UTF-8\n"
    "  --import          add the lines of FILE (\"-\" for standard input) to DATAFILE\n"
    "                    as new records, or create DATAFILE from FILE when none of\n"
    "                    its files exists; UTF-8 or code page 437 text\n"
    "  --header          with --import: FILE's first line names the fields of a new\n"
    "                    datafile; into an existing one it is skipped\n"
    "\n"
    "Exit status: 0 done, 1 failed or refused (the reason on standard error),\n"
    "2 wrong arguments.\n"
    "  --run ACTIONFILE  run the actionfile (NAME.ACT) without a terminal, then end;\n"
    "                    status 1 when a step failed, with the reason on standard error\n"
    "  --keytest         show the key pair of every key pressed (Esc twice ends)\n"
    "  --help            show this help\n"
    "  --version         show the version\n"
    "\n"
    "Environment: VORA_NOW, VORA_DRIVES, VORA_LPT1..3, VORA_COM1..4, NO_COLOR, COLORTERM.\n";

// An unset variable becomes "", because a std::string must not be built from a null pointer.
std::string NowSetting() {
    const char* now = std::getenv("VORA_NOW");
    return now ? now : "";
}

// Script, output file and clock setting are checked in that order before the program is built, so
// a wrong one returns 2 with nothing run; an exception during the run returns 1. A script that
// does not parse returns before OUT is opened.
int RunHeadless(const std::string& scriptPath, const std::string& screenPath, bool attrs,
                const std::string& datafile) {
    std::string script;
    if (scriptPath == "-") {
        std::stringstream ss;
        ss << vora::platform::StandardInput().rdbuf();
        script = ss.str();
    } else {
        auto bytes = vora::platform::ReadWholeFile(scriptPath);
        if (!bytes) {
            std::fprintf(stderr, "vora: cannot read key script %s\n", scriptPath.c_str());
            return 2;
        }
        script = *bytes;
    }
    std::vector<vora::platform::ScriptStep> steps;
    vora::platform::ScriptError err;
    if (!vora::platform::ParseKeyScript(script, steps, err)) {
        std::fprintf(stderr, "vora: %s: line %d, column %d: %s\n", scriptPath.c_str(), err.Line, err.Column,
                     err.Message.c_str());
        return 2;
    }
    // Declared before the console, whose screen writer keeps a reference to it: locals are
    // destroyed in reverse order, so the file outlives the console.
    vora::platform::OutputFile out;
    if (!screenPath.empty() && !out.Open(screenPath)) {
        std::fprintf(stderr, "vora: cannot write %s\n", screenPath.c_str());
        return 2;
    }
    bool ok = true;
    vora::platform::Clock clock(true, NowSetting(), &ok);
    if (!ok) {
        std::fprintf(stderr, "vora: VORA_NOW must look like 2024-01-31T09:30:00\n");
        return 2;
    }
    vora::platform::HeadlessConsole console(std::move(steps), nullptr, nullptr, attrs);
    console.WriteScreensTo([&out](std::string_view screen) { out.Write(screen); });
    // Only the presence of the variable counts, so NO_COLOR set to an empty value also selects
    // display type 0.
    if (std::getenv("NO_COLOR")) console.SetDisplayType(0);
    console.KeepWrittenFramesOnly();
    auto program = std::make_unique<vora::Program>(console, clock);
    // The console gets the address of the program's own clock, not of the local one, so this has
    // to wait until the program exists.
    console.SetClock(&program->Clock);
    try {
        vora::RunProgram(*program, datafile);
    } catch (const std::exception& e) {
        // The last frame is still written after a failure, so the output shows the screen at which
        // the run stopped; the message goes to standard error and stays out of it.
        console.Present(program->Screen.Frame, true);
        console.WriteScreen();
        std::fprintf(stderr, "vora: %s\n", e.what());
        return 1;
    }
    console.Present(program->Screen.Frame, true);
    console.WriteScreen();
    return 0;
}

// Nothing is drawn and no key is read: a step that waits for one fails.
int RunActionfile(const std::string& actionfile) {
    bool ok = true;
    vora::platform::Clock clock(false, NowSetting(), &ok);
    if (!ok) {
        std::fprintf(stderr, "vora: VORA_NOW must look like 2024-01-31T09:30:00\n");
        return 2;
    }
    // With an empty script, the first wait for a key ends in ScriptEnded, which RunActionfileBatch
    // turns into a reason and status 1.
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    auto program = std::make_unique<vora::Program>(console, clock);
    console.SetClock(&program->Clock);
    std::string reason;
    const int status = vora::RunActionfileBatch(*program, actionfile, reason);
    if (status != 0) std::fprintf(stderr, "vora: %s\n", reason.c_str());
    return status;
}

int RunTerminal(const std::string& datafile) {
    // Both ends are tested: with output redirected to a file, the call is refused with status 2
    // even though the keyboard is a terminal.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "vora: standard input and output must be a terminal (or use --keys SCRIPT)\n");
        return 2;
    }
    std::string error;
    auto console = vora::platform::OpenTerminalConsole(error);
    if (!console) {
        std::fprintf(stderr, "vora: %s\n", error.c_str());
        return 2;
    }
    bool ok = true;
    vora::platform::Clock clock(false, NowSetting(), &ok);
    if (!ok) {
        // The console is released before the message is printed, so that the text does not land on
        // a screen it still holds.
        console.reset();
        std::fprintf(stderr, "vora: VORA_NOW must look like 2024-01-31T09:30:00\n");
        return 2;
    }
    auto program = std::make_unique<vora::Program>(*console, clock);
    try {
        vora::RunProgram(*program, datafile);
    } catch (const std::exception& e) {
        // A failure outside the guarded operations ends the program with a report.
        program.reset();
        // Released after the program, which was built on this console and must not outlive it, and
        // before the message below.
        console.reset();
        std::fprintf(stderr, "vora: %s\n", e.what());
        return 1;
    }
    return 0;
}

// `vora --export [--cp437] DATAFILE [FILE]` and `vora --import [--header] FILE DATAFILE`.
int RunBatchCommand(int argc, char** argv) {
    // main calls this only after finding the command in argv[1], so that element exists.
    const std::string command = argv[1];
    const bool exporting = command == "--export";
    const std::string flag = exporting ? "--cp437" : "--header";
    std::vector<std::string> args;
    bool flagged = false;
    for (int i = 2; i < argc; ++i) {
        // The flag counts once and only ahead of the file names. "--export --cp437 A B" sets it
        // and leaves A and B, while "--export A --cp437" takes "--cp437" as the output FILE.
        if (argv[i] == flag && args.empty() && !flagged) flagged = true;
        else args.push_back(argv[i]);
    }
    // Export takes one or two names, import exactly two.
    if (exporting ? (args.empty() || args.size() > 2) : args.size() != 2) {
        std::fprintf(stderr, "vora: %s needs %s\n%s", command.c_str(),
                     exporting ? "[--cp437] DATAFILE [FILE]" : "[--header] FILE DATAFILE", Usage);
        return 2;
    }
    if (exporting)
        return vora::ExportCommandLine(args[0], args.size() == 2 ? args[1] : "",
                                       flagged ? vora::platform::Charset::Cp437 : vora::platform::Charset::Utf8);
    return vora::ImportCommandLine(args[0], args[1], flagged);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened: a file must never become standard output.
    vora::platform::ReserveStandardDescriptors();
    // These two commands have argument rules of their own and count only as the first argument;
    // further along, the loop below rejects them as unknown options.
    if (argc >= 2 && (std::string(argv[1]) == "--export" || std::string(argv[1]) == "--import"))
        return RunBatchCommand(argc, argv);
    std::string scriptPath, screenPath, datafile, actionfile;
    bool keys = false, attrs = false, keytest = false, options = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A lone "-" is too short to be an option and is taken as a datafile name. The "-" of
        // "--keys -" never gets here, as the --keys branch consumes it.
        const bool option = options && a.size() > 1 && a[0] == '-';
        if (!option) {
            // After "--" every argument is a datafile name, even one that begins with "-".
            if (!datafile.empty()) {
                std::fprintf(stderr, "vora: only one datafile may be named\n");
                return 2;
            }
            datafile = a;
        } else if (a == "--") {
            // From here on nothing is an option, so a second "--" is itself a datafile name.
            options = false;
        } else if ((a == "--keys" || a == "--screen" || a == "--run") && i + 1 == argc) {
            // Catches an option that lacks its value as the last argument, before the branches
            // below step past it with ++i.
            const char* what = a == "--keys"     ? "a key script (SCRIPT, or - for standard input)"
                               : a == "--screen" ? "an output file (OUT)"
                                                 : "an actionfile (NAME.ACT)";
            std::fprintf(stderr, "vora: %s needs %s\n%s", a.c_str(), what, Usage);
            return 2;
        } else if (a == "--help" || a == "-h") {
            // Acts at once, in argument order: "--help --bogus" prints the help with status 0,
            // while "--bogus --help" fails with status 2.
            std::fputs(Usage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("vora %s\n", VORA_VERSION);
            return 0;
        } else if (a == "--keytest") {
            // Only noted here, so a wrong argument later on the line is still refused before the
            // key test starts.
            keytest = true;
        } else if (a == "--keys" && i + 1 < argc) {
            keys = true;
            // The next argument is taken whatever it looks like: "--keys --attrs" reads a script
            // named "--attrs" and leaves attrs false.
            scriptPath = argv[++i];
        } else if (a == "--run" && i + 1 < argc) {
            actionfile = argv[++i];
        } else if (a == "--screen" && i + 1 < argc) {
            screenPath = argv[++i];
        } else if (a == "--attrs") {
            attrs = true;
        } else {
            std::fprintf(stderr, "vora: unknown option %s\n%s", a.c_str(), Usage);
            return 2;
        }
    }
    // When several modes are given, the first in this order wins: "--run A --keys S" runs A and
    // never reads S. A datafile name is passed on only by the last two modes, and --screen and
    // --attrs matter only with --keys.
    if (keytest) return vora::platform::RunKeyTest();
    if (!actionfile.empty()) return RunActionfile(actionfile);
    if (keys) return RunHeadless(scriptPath, screenPath, attrs, datafile);
    return RunTerminal(datafile);
}
