/*
 * Prompts until the answer is empty or names a usable file.
 */
#include "interchange/ask_file_name.h"

#include "platform/files.h"
#include "program/program.h"
#include "ui/file_services.h"
#include "ui/message_box.h"

namespace vora {

void AskFileName(Program& p, std::string& name, bool forReading) {
    for (;;) {
        MessageBox(p, "Enter filename : ", name, FileNameWidth, BoxMode::Capitals);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.empty()) return;
        if (forReading && platform::IsRegularFile(name)) return;
        // True means the name was refused, and the box opens again with it still filled in.
        if (!CheckFileName(p, name)) return;
    }
}

}  // namespace vora
