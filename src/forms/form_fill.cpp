/*
 * Fills a form with the values of one record or of a list of records and sends each result to the
 * printer, a disk file or the screen. The form and the output are settled first, then ReadForm
 * loads the text, FormMerger fills it and FormOutputs takes the result; Finish closes the run
 * after the last fill. ChosenForm in p.Forms carries a form picked beforehand to the command that
 * uses it, which empties it again.
 */
#include "forms/form_fill.h"

#include <utility>

#include "config/directories.h"
#include "config/pick_file.h"
#include "config/printer_setup.h"
#include "datafile/record_file.h"
#include "forms/form_merge.h"
#include "forms/form_output.h"
#include "forms/form_read.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "ui/file_services.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

// The two answers of the output menu that send nothing and stop a run over several records.
bool Ends(int output) { return output == FormEsc || output == FormExit; }

// The result tells a run over records whether to stop: true ends it, false goes on to the next
// record.
bool Send(Program& p, FormOutputs& outputs, const std::string& filled, int output, bool last, MenuPlace place) {
    switch (output) {
        case FormPrinter: return outputs.Print(filled, last);
        case FormDiskFile: return outputs.Save(filled, last);
        case FormView:
            for (;;) {
                ShowFormView(p, filled);
                const int then = FormOutputMenu(p, place);
                // After a view the menu asks again. View shows the same text once more, while
                // another output sends it by one nested call. The caller's own output is
                // unchanged, so the next record of a run is viewed first again.
                if (then != FormView) return Ends(then) || Send(p, outputs, filled, then, last, place);
            }
        default: return true;
    }
}

// The record on screen, given back after a fill over other records.
class KeepFieldValues {
public:
    explicit KeepFieldValues(FieldTable& t) : T_(t) {
        for (const FieldDef& f : t.Fields()) Kept_.push_back({f.Value, f.CalcOff});
    }
    // Being a destructor, this runs on each way out of the scope that holds the object. Checking
    // both sizes keeps the loop in range should the number of fields have changed meanwhile.
    ~KeepFieldValues() {
        std::span<FieldDef> fields = T_.Fields();
        for (size_t i = 0; i < fields.size() && i < Kept_.size(); ++i) {
            fields[i].Value = std::move(Kept_[i].Value);
            fields[i].CalcOff = Kept_[i].CalcOff;
        }
    }
    // A copy would write the values back a second time when it ended.
    KeepFieldValues(const KeepFieldValues&) = delete;
    KeepFieldValues& operator=(const KeepFieldValues&) = delete;

private:
    struct Kept {
        std::string Value;
        uint8_t CalcOff;
    };
    // Only a reference, so the table must outlive this object.
    FieldTable& T_;
    std::vector<Kept> Kept_;
};

// The form to fill: the one chosen beforehand, which is forgotten, or one picked now.
std::string FormToFill(Program& p) {
    std::string form = std::exchange(p.Forms.ChosenForm, std::string());
    return form.empty() ? ChooseForm(p) : form;
}

// FillForm with `filled` to fill into: one for a run of records keeps its room.
bool FillFormInto(Program& p, FormOutputs& outputs, FormMerger& merger, std::string& filled, int output, bool last,
                  MenuPlace place) {
    // Filling shows nothing and waits for nothing, so the box is painted
    // only when a frame would reach the terminal: between frames it would
    // be closed again unseen.
    const bool shown = FrameDue(p);
    if (shown) {
        std::string none;
        MessageBox(p, " Filling form ", none, 0, BoxMode::LeaveOpen);
        FlushScreen(p, false);
    }
    merger.Fill(filled);
    // Uses the answer kept from before the fill, so the window is closed exactly when it was
    // opened.
    if (shown) CloseWindow(p);
    // An error in a form variable is only noted; whatever text was filled still goes to the
    // output.
    if (!merger.error().empty()) NoteForNextKey(p, "Form variable: " + merger.error());
    if (Ends(output)) return true;
    // An empty result is not sent, and the run goes on with the next record.
    if (filled.empty()) return false;
    return Send(p, outputs, filled, output, last, place);
}

}  // namespace

std::string ChooseForm(Program& p) {
    Settings& s = p.Settings;
    const std::string picked = PickFileInDirectory(p, "*.FRM", "Forms Directory: ", s.FormsDir);
    if (picked.empty()) return "";
    const PathParts parts = SplitPath(picked);
    // The directory of the file picked becomes the starting point of the next pick; a bare name
    // leaves the setting alone.
    if (!parts.Directory.empty()) s.FormsDir = WithTrailingSeparator(parts.Directory);
    // A name without an extension gets the default one: LETTER becomes LETTER.FRM, while
    // LETTER.TXT stays.
    return parts.Extension.empty() ? picked + ".FRM" : picked;
}

int FormOutputMenu(Program& p, MenuPlace place) {
    static const std::vector<std::string> items = {"Printer", "Disk file", "View", "Setprint", "Exit forms"};
    OpenPullDown(p, items, 3, 7, 50);
    WinTitle(p, 1, p.Settings.TextAttr, "Write to:");
    int last = 1;
    for (;;) {
        const int item = PullDownChoice(p, items, last, place).Item;
        // Setprint, item 4, changes the printer styles and shows the menu again. Any other result
        // is returned as it is and compared with the Form constants, so the order of the captions
        // must agree with them.
        if (item != 4) {
            CloseWindow(p);
            return item;
        }
        SetPrinterStyles(p, place);
    }
}

bool FillForm(Program& p, FormOutputs& outputs, FormMerger& merger, int output, bool last, MenuPlace place) {
    std::string filled;
    return FillFormInto(p, outputs, merger, filled, output, last, place);
}

Next FormFillCommand(Program& p) {
    const std::string form = FormToFill(p);
    const int output = form.empty() ? FormEsc : FormOutputMenu(p);
    if (Ends(output)) {
        PlaceFieldCursor(p);
        return Next::Stay;
    }
    FormText text;
    if (ReadForm(p, form, text)) {
        FormOutputs outputs(p);
        FormMerger merger(p, text);
        // A single record is also the last one, hence true.
        FillForm(p, outputs, merger, output, true);
        outputs.Finish();
    }
    // Done after a failed read as well, so the entry screen is complete again either way.
    ClearScreen(p, p.Settings.TextAttr);
    DrawRecordScreen(p);
    return Next::TopOfLoop;
}

bool ChooseFormForFill(Program& p) {
    // Leaving the picker without a file stores an empty name, which also drops a form chosen
    // earlier.
    p.Forms.ChosenForm = ChooseForm(p);
    return !p.Forms.ChosenForm.empty();
}

Next FormFillRecords(Program& p, const std::vector<int>& records, MenuPlace place) {
    if (records.empty()) {
        // Without records nothing would use up the chosen form, and a later fill would take it
        // without asking.
        p.Forms.ChosenForm.clear();
        return Next::Stay;
    }
    const std::string form = FormToFill(p);
    if (form.empty()) return Next::Stay;
    const int output = FormOutputMenu(p, place);
    if (Ends(output)) return Next::Stay;
    FormText text;
    if (!ReadForm(p, form, text)) return Next::Stay;
    // Must come before the first UseRecord, while the fields still hold the record on screen.
    KeepFieldValues keep(p.Fields);
    FormOutputs outputs(p);
    FormMerger merger(p, text);
    std::string filled;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string_view stored = PeekRecord(p, records[i]);
        if (stored.empty()) continue;  // gone since the report was made
        merger.UseRecord(stored);
        const bool stop = FillFormInto(p, outputs, merger, filled, output, i + 1 == records.size(), place);
        ClearScreen(p, p.Settings.TextAttr);
        if (stop) break;
    }
    // Reached after a full run and after an early stop alike.
    outputs.Finish();
    return Next::Stay;
}

}  // namespace vora
