// The line-list editor: a list of text lines edited in a window, one line
// at a time. Used for calculations and for choosing report fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vora {

struct Program;

// The prompt that puts the editor in field-choosing mode: a line is then
// chosen from the open datafile's field names instead of being typed.
inline constexpr std::string_view ChooseFieldMode = "FM";

// Edits `lines` in place under `title`. Each line is edited in a prompt box
// showing `prompt` (up to 78 characters), or, with the prompt "FM", chosen
// from the names of fields 1 to `maxLines` (to `fieldChoices` when that is
// given). F10 appends and Ins inserts a line while fewer than `maxLines`
// exist; Del deletes; Esc ends.
void ListEditor(Program& p, std::string_view title, std::string_view prompt, std::vector<std::string>& lines,
                int maxLines, int fieldChoices = 0);

}  // namespace vora
