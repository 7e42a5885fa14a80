/*
 * Hands the terminal to an interactive shell and takes it back. DosShell restores the console and
 * the working directory but not the screen contents, which DosShellCommand redraws for the record
 * screen.
 */
#include "entry/dos_shell.h"

#include "platform/files.h"
#include "platform/shell.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "ui/file_services.h"
#include "ui/message_box.h"

namespace vora {

void DosShell(Program& p) {
    const std::string directory = platform::CurrentDirectory();
    constexpr uint8_t LightGreyOnBlack = 0x07;
    SetTextAttr(p, LightGreyOnBlack);
    ClearScreen(p, LightGreyOnBlack);
    // The cleared screen must be sent out before the console is suspended.
    FlushScreen(p, false);
    p.Console->Suspend();
    const bool ran = platform::RunInteractiveShell();
    // The console resumes whether or not the shell ran, since the message box below needs it.
    p.Console->Resume();
    if (!ran) {
        std::string answer;
        MessageBox(p, "Not enough memory for DOS SHELL", answer, 0, BoxMode::Normal);
    }
    if (!platform::ChangeDirectory(directory)) {
        std::string dir;
        ChangeDirectory(p, "Data Directory: ", dir);
    }
}

void DosShellCommand(Program& p) {
    DosShell(p);
    ClearScreen(p, p.Settings.TextAttr);
    DrawRecordScreen(p);
    EnterFirstField(p);
}

}  // namespace vora
