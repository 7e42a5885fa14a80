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
    ActionState& a = p.action;
    const bool batch = a.batch;
    a = ActionState{};  // another actionfile replaces the running or paused one
    a.batch = batch;
    p.macros.StoppedByEsc = false;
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
            a.steps.push_back({true, static_cast<uint8_t>(line.back()), ""});
        } else if (std::string name = Trimmed(line); !name.empty()) {
            if (!(first && !openDatafile.empty() && SameDatafile(name, openDatafile)))
                a.steps.push_back({false, 0, name});
        } else {
            continue;  // a blank line would be a step that changes nothing
        }
        first = false;
    }
    a.ActionCount = static_cast<int>(a.steps.size());
    a.ActionPos = 0;
    return true;
}

bool ActionfileRunning(const Program& p) { return p.action.ActionCount > 0; }

void EndActionfile(Program& p, const std::string& reason) {
    ActionState& a = p.action;
    a.ActionCount = a.ActionPos = 0;
    a.openingStep = false;
    p.keys.PendingKey = false;
    if (!reason.empty()) {
        a.failure = reason;
        a.note = "Actionfile stopped: " + reason;
    }
}

void ActionfileStep(Program& p) {
    ActionState& a = p.action;
    if (p.macros.Playing || a.ActionCount == 0) return;
    if (p.macros.StoppedByEsc) {
        // Esc stopped one of the run's macros: it stops the run as well.
        p.macros.StoppedByEsc = false;
        EndActionfile(p, "");
        return;
    }
    if (++a.ActionPos > a.ActionCount) {
        EndActionfile(p, "");
        return;
    }
    if (p.console->KeyWaiting()) {
        // Keys typed during a run are thrown away; Esc ends it.
        if (auto typed = p.console->ReadKey(0); typed && typed->first == key::Esc) {
            EndActionfile(p, "");
            return;
        }
    }
    const ActionStep& step = a.steps[static_cast<size_t>(a.ActionPos - 1)];
    a.openingStep = !step.isKey;
    if (step.isKey) {
        p.keys.pending = Ext(step.code);
        p.keys.PendingKey = true;
        p.settings.PendingDatafile.clear();
    } else {
        p.settings.PendingDatafile = step.datafile;
        p.keys.PendingKey = false;
    }
}

std::optional<Next> FollowActionfile(Program& p) {
    ActionState& a = p.action;
    a.openingStep = false;  // the datafile a step named has opened
    while (a.ActionCount > 0) {
        // A key chosen (Alt-F9) or a macro playing comes first.
        if (p.keys.PendingKey || p.macros.Playing) return std::nullopt;
        ActionfileStep(p);
        if (a.ActionCount == 0) break;
        std::string& next = p.settings.PendingDatafile;
        if (next.empty()) return std::nullopt;  // a key step, read by GetKey
        if (SameDatafile(next, p.settings.DatafileName)) {
            next.clear();  // already open: the next step at once
            a.openingStep = false;
            continue;
        }
        // No save question: the run switches datafiles unattended.
        ClearScreen(p, p.settings.TextAttr);
        return Next::OpeningMenu;
    }
    if (a.batch && a.pausedCount == 0) {
        // No one is there to be asked: values typed and left unsaved fail the run.
        if (!p.records.RecordClean && a.failure.empty())
            a.failure = "values typed into " + p.settings.DatafileName + " were not saved";
        return Next::OpeningMenu;
    }
    return std::nullopt;
}

void PauseResume(Program& p) {
    PauseOrResumeMacro(p);
    ActionState& a = p.action;
    if (a.ActionCount > 0) {
        a.pausedCount = a.ActionCount;
        a.pausedPos = a.ActionPos;
        a.ActionCount = a.ActionPos = 0;
    } else if (a.pausedCount > 0) {
        a.ActionCount = a.pausedCount;
        a.ActionPos = a.pausedPos;
        a.pausedCount = a.pausedPos = 0;
    }
}

Next InvokeActionCommand(Program& p) {
    const std::string name = PickFileInDirectory(p, "*.ACT", "Action directory:", p.settings.ActionDir);
    if (!name.empty() && !LoadActionfile(p, name, p.settings.DatafileName)) p.console->Bell();
    EnterFirstField(p);
    return Next::Stay;
}

}  // namespace vora
