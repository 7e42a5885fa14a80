#include "entry/actionfile.h"

#include <algorithm>

#include "config/pick_file.h"
#include "macros/macro_hooks.h"
#include "platform/files.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "ui/edit_field.h"

namespace vora {
namespace {

std::string Trimmed(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return "";
    return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

bool SameDatafile(const std::string& a, const std::string& b) {
    return ToCapitals(Trimmed(a)) == ToCapitals(Trimmed(b));
}

}  // namespace

bool LoadActionfile(Program& p, const std::string& path, const std::string& openDatafile) {
    const auto bytes = platform::ReadWholeFile(path);
    if (!bytes) return false;
    ActionState& a = p.Action;
    const bool batch = a.Batch;
    a = ActionState{};  // another actionfile replaces the running or paused one
    a.Batch = batch;
    p.Macros.StoppedByEsc = false;
    bool first = true;
    size_t pos = 0;
    while (pos < bytes->size()) {
        // Lines end in CR LF, or LF alone when written by hand; the last may have no end.
        size_t eol = bytes->find('\n', pos);
        if (eol == std::string::npos) eol = bytes->size();
        std::string line = bytes->substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '\0') {
            a.Steps.push_back({true, static_cast<uint8_t>(line.back()), ""});
        } else if (std::string name = Trimmed(line); !name.empty()) {
            if (!(first && !openDatafile.empty() && SameDatafile(name, openDatafile)))
                a.Steps.push_back({false, 0, name});
        } else {
            continue;  // a blank line would be a step that changes nothing
        }
        first = false;
    }
    a.ActionCount = static_cast<int>(a.Steps.size());
    a.ActionPos = 0;
    return true;
}

bool ActionfileRunning(const Program& p) { return p.Action.ActionCount > 0; }

void EndActionfile(Program& p, const std::string& reason) {
    ActionState& a = p.Action;
    a.ActionCount = a.ActionPos = 0;
    a.OpeningStep = false;
    p.Keys.PendingKey = false;
    if (!reason.empty()) {
        a.Failure = reason;
        a.Note = "Actionfile stopped: " + reason;
    }
}

void ActionfileStep(Program& p) {
    ActionState& a = p.Action;
    if (p.Macros.Playing || a.ActionCount == 0) return;
    if (p.Macros.StoppedByEsc) {
        // Esc stopped one of the run's macros: it stops the run as well.
        p.Macros.StoppedByEsc = false;
        EndActionfile(p, "");
        return;
    }
    if (++a.ActionPos > a.ActionCount) {
        EndActionfile(p, "");
        return;
    }
    if (p.Console->KeyWaiting()) {
        // Keys typed during a run are thrown away; Esc ends it.
        if (auto typed = p.Console->ReadKey(0); typed && typed->First == key::Esc) {
            EndActionfile(p, "");
            return;
        }
    }
    const ActionStep& step = a.Steps[static_cast<size_t>(a.ActionPos - 1)];
    a.OpeningStep = !step.IsKey;
    if (step.IsKey) {
        p.Keys.Pending = Ext(step.Code);
        p.Keys.PendingKey = true;
        p.Settings.PendingDatafile.clear();
    } else {
        p.Settings.PendingDatafile = step.Datafile;
        p.Keys.PendingKey = false;
    }
}

std::optional<Next> FollowActionfile(Program& p) {
    ActionState& a = p.Action;
    a.OpeningStep = false;  // the datafile a step named has opened
    while (a.ActionCount > 0) {
        // A key chosen (Alt-F9) or a macro playing comes first.
        if (p.Keys.PendingKey || p.Macros.Playing) return std::nullopt;
        ActionfileStep(p);
        if (a.ActionCount == 0) break;
        std::string& next = p.Settings.PendingDatafile;
        if (next.empty()) return std::nullopt;  // a key step, read by GetKey
        if (SameDatafile(next, p.Settings.DatafileName)) {
            next.clear();  // already open: the next step at once
            a.OpeningStep = false;
            continue;
        }
        // No save question: the run switches datafiles unattended.
        ClearScreen(p, p.Settings.TextAttr);
        return Next::OpeningMenu;
    }
    if (a.Batch && a.PausedCount == 0) {
        // No one is there to be asked: values typed and left unsaved fail the run.
        if (!p.Records.RecordClean && a.Failure.empty())
            a.Failure = "values typed into " + p.Settings.DatafileName + " were not saved";
        return Next::OpeningMenu;
    }
    return std::nullopt;
}

void PauseResume(Program& p) {
    PauseOrResumeMacro(p);
    ActionState& a = p.Action;
    if (a.ActionCount > 0) {
        a.PausedCount = a.ActionCount;
        a.PausedPos = a.ActionPos;
        a.ActionCount = a.ActionPos = 0;
    } else if (a.PausedCount > 0) {
        a.ActionCount = a.PausedCount;
        a.ActionPos = a.PausedPos;
        a.PausedCount = a.PausedPos = 0;
    }
}

Next InvokeActionCommand(Program& p) {
    const std::string name = PickFileInDirectory(p, "*.ACT", "Action directory:", p.Settings.ActionDir);
    if (!name.empty() && !LoadActionfile(p, name, p.Settings.DatafileName)) p.Console->Bell();
    EnterFirstField(p);
    return Next::Stay;
}

}  // namespace vora
