#include "app/opening_menu.h"

#include "app/control.h"
#include "app/program.h"
#include "app/startup.h"
#include "platform/files.h"

namespace vora {

void OpeningMenu(Program& p) {
    CloseAllFiles(p);
    Settings& s = p.settings;
    if (!s.PendingDatafile.empty()) {
        s.DatafileName = s.PendingDatafile;
        s.PendingDatafile.clear();
        OpenDatafile(p);
    }
    SetTextAttr(p, s.TextAttr);
    p.fields.MacroCount = 0;
    ClearScreen(p, s.TextAttr);
    ShowCursor(p, false);
    OpenWindow(p, 2, 8, 20, 64, s.TextAttr, s.TextAttr, 1);
    WinPutCentred(p, 3, "VORA Ver.4");
    for (;;) {
        KeyPair k = GetKey(p);
        if (k.first == key::Esc) break;
    }
    CloseWindow(p);
}

}  // namespace vora
