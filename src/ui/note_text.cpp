/*
 * Builds the text of a failure note, shortens its name to fit the status line, and hands it to
 * StatusNoteForNextKey.
 */
#include "ui/note_text.h"

#include "platform/files.h"
#include "ui/keys.h"

namespace vora {

std::string NoteNaming(std::string_view before, std::string_view name, std::string_view after) {
    constexpr size_t Room = 80 - StatusNoteColumn + 1;
    const size_t fixed = before.size() + after.size();
    std::string shown(name);
    // The dots replace enough of the name to make the note exactly Room long. If the fixed words
    // leave no space for them and one character, the name stays whole.
    if (fixed + shown.size() > Room && fixed + 3 < Room) shown = "..." + shown.substr(shown.size() - (Room - fixed - 3));
    return std::string(before) + shown + std::string(after);
}

std::string FailureNote(const platform::IoError& e) {
    return NoteNaming("Cannot " + e.Action + " ", e.Path, ": " + e.Reason);
}

void NoteFailure(ScreenContext& p, const platform::IoError& e) { StatusNoteForNextKey(p, FailureNote(e)); }

}  // namespace vora
