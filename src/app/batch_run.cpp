/*
 * Runs one actionfile from start-up to the end and reduces the outcome to a reason text and an
 * exit status. The loop passes control between the datafile loop and the opening menu by the Next
 * value each returns, while p.Action carries the state of the run and its failure. A wait for a
 * key or a disk error arrives as an exception, and both then share the normal end: files closed,
 * start directory restored.
 */
#include "app/batch_run.h"

#include "app/opening_menu.h"
#include "app/startup.h"
#include "entry/actionfile.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "ui/file_services.h"

namespace vora {
namespace {

// The actionfile as named, or in the action directory; ".ACT" when it has no extension.
std::string FindActionfile(const Program& p, std::string name) {
    const PathParts parts = SplitPath(name);
    if (parts.Extension.empty()) name += ".ACT";
    // A name with a directory comes back even when no such file exists, so the caller tests it
    // again.
    if (platform::IsRegularFile(name) || !parts.Directory.empty()) return name;
    return p.Settings.ActionDir + name;
}

}  // namespace

int RunActionfileBatch(Program& p, const std::string& actionfile, std::string& reason) {
    reason.clear();
    try {
        StartUp(p);
        const std::string path = FindActionfile(p, actionfile);
        if (!platform::IsRegularFile(path) || !LoadActionfile(p, path, "")) {
            reason = actionfile + ": actionfile cannot be read";
        } else {
            // OpeningMenu returns EndProgram on this flag instead of drawing its box, which would
            // wait for a key.
            p.Action.Batch = true;
            ActionfileStep(p);
            Next next = Next::OpeningMenu;
            while (next != Next::EndProgram) next = next == Next::OpenOther ? RunDatafiles(p) : OpeningMenu(p);
            reason = p.Action.Failure;
        }
    } catch (const platform::ScriptEnded&) {
        // No key is read in a batch: a step that waits for one stops the run.
        const ActionState& a = p.Action;
        if (a.ActionPos > 0)
            reason = "step " + std::to_string(a.ActionPos) + " waited for a key";
        else if (a.PausedCount > 0)
            reason = "step " + std::to_string(a.PausedPos) + " paused the run (Ctrl-F7) and it waited for a key";
        else
            reason = "the start-up waited for a key";
    } catch (const platform::IoError& e) {
        reason = std::string("Disk/File Error: ") + e.what();
    }
    CloseAllFiles(p);
    platform::ChangeDirectory(p.Settings.StartDir);
    return reason.empty() ? 0 : 1;
}

}  // namespace vora
