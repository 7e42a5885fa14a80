// Form fill: records merged into a form file from the forms directory and
// sent to the printer, a disk file or the screen.
#pragma once

#include <string>
#include <vector>

#include "program/control.h"
#include "ui/menus.h"

namespace vora {

struct Program;
struct FormText;
class FormMerger;
class FormOutputs;

// The answers of the "Write to:" menu ("Setprint" is handled inside it).
enum FormOutput { FormEsc = 0, FormPrinter = 1, FormDiskFile = 2, FormView = 3, FormExit = 5 };

// The file picker with "*.FRM" in the forms directory (asking "Forms
// Directory: " when there is none); the forms directory becomes the picked
// file's. Returns the picked file's path with its ".FRM", or "".
std::string ChooseForm(Program& p);

// The "Write to:" menu: "Printer", "Disk file", "View", "Setprint" (the
// Setprinter dialog, then the menu again) and "Exit forms". Returns a
// FormOutput. Under a menu bar, Left and Right leave it as Esc does.
int FormOutputMenu(Program& p, MenuPlace place = MenuPlace::Alone);

// Fills the form for the record in the field values under " Filling form "
// and sends it to `output`. "View" shows it and then the menu again, whose
// answer is for this form alone. True when the fill is to stop (Esc, the
// last record, "Exit forms", a failure).
bool FillForm(Program& p, FormOutputs& outputs, FormMerger& merger, int output, bool last,
              MenuPlace place = MenuPlace::Alone);

// F9: the form chosen from the F10 menu (or picked now) filled for the
// record on screen, unsaved values included; the form is forgotten and the
// record screen drawn again.
Next FormFillCommand(Program& p);

// The F10 menu's "Formfill": picks the form for the F9 that follows. False
// when nothing was picked.
bool ChooseFormForFill(Program& p);

// An edited report's "Formfill": picks a form and fills it for every record
// of `records` in that order, the output asked once; Esc typed while
// printing or writing stops after the current record. The field values are
// given back afterwards; the screen is left cleared for the caller to draw.
// `place` is where its menus stand.
Next FormFillRecords(Program& p, const std::vector<int>& records, MenuPlace place = MenuPlace::Alone);

}  // namespace vora
