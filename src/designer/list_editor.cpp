/*
 * Runs a loop that shows the lines in a pick list, acts on the key that ended the pick, and
 * rebuilds the window from the changed lines on the next pass. Adding and inserting first put an
 * empty line into the vector, then edit it like an existing one. An empty result from the edit
 * removes the line again, so abandoned additions leave no trace. The loop ends on cancel or once
 * no lines remain.
 */
#include "designer/list_editor.h"

#include <algorithm>

#include "program/program.h"
#include "ui/message_box.h"
#include "ui/pick_list.h"

namespace vora {
namespace {

constexpr int LineLength = 78;

int Longest(const std::vector<std::string>& items) {
    size_t n = 0;
    for (const auto& s : items) n = std::max(n, s.size());
    return static_cast<int>(n);
}

// Also true for an empty string, since the search then finds nothing.
bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

struct Editor {
    Program& P;
    std::string_view Prompt;
    int MaxLines;
    int Choices;          // field names offered in field-choosing mode
    int FieldChoice = 1;  // the field-choosing list stays on the last choice

    // Returns the new text of a line (empty: delete it).
    std::string Edit(const std::string& line) {
        if (Prompt == ChooseFieldMode) return ChooseField(line);
        std::string answer = line;
        MessageBox(P, Prompt, answer, LineLength, BoxMode::Normal);
        return IsBlank(answer) ? std::string() : answer;
    }

    std::string ChooseField(const std::string& line) {
        const FieldTable& t = P.Fields;
        std::vector<std::string> names;
        // Names go in from field 1 without gaps, so a picked item's number is also its field
        // number.
        for (int i = 1; i <= std::min(Choices, t.FieldCount); ++i) names.push_back(t.At(i).Name);
        if (names.empty()) return line;
        const int height = std::min(static_cast<int>(names.size()) + 2, 18);
        // A longest name of 10 gives 14, raised to 16; the window then starts at column 60 - 8 =
        // 52.
        const int width = std::max(Longest(names) + 4, 16);
        const uint8_t attr = P.Settings.TextAttr;
        OpenWindow(P, 6, std::max(60 - width / 2, 1), height, width, attr, attr, 1);
        WinTitle(P, 1, attr, "Choose field:");
        const PickResult picked = PickList(P, names, FieldChoice, P.Settings.HighlightAttr);
        CloseWindow(P);
        const int r = picked.Item;
        // Without a valid choice the line comes back as it was. For a line just added that is
        // empty text, which makes ListEditor drop it.
        if (!picked.chosen() || r > static_cast<int>(names.size())) return line;
        FieldChoice = r;
        return names[static_cast<size_t>(r - 1)];
    }
};

}  // namespace

void ListEditor(Program& p, std::string_view title, std::string_view prompt, std::vector<std::string>& lines,
                int maxLines, int fieldChoices) {
    Editor editor{p, prompt, maxLines, fieldChoices > 0 ? fieldChoices : maxLines};
    int current = 1;
    for (;;) {
        const bool wasEmpty = lines.empty();
        int editAt = 0;  // the line to edit (1-based), after any insertion
        bool shown = false;
        if (wasEmpty) {
            if (maxLines < 1) return;
            // An empty list skips the pick list and goes straight to editing a first line; leaving
            // that blank ends the editor.
            lines.emplace_back();
            editAt = 1;
        } else {
            const int height = std::min(static_cast<int>(lines.size()) + 2, 20);
            const int width = std::max(Longest(lines) + 4, 17);
            const uint8_t attr = p.Settings.TextAttr;
            OpenWindow(p, 4, std::max(40 - width / 2, 1), height, width, attr, attr, 1);
            WinTitle(p, 1, attr, title);
            WinTitle(p, 5, attr, "[F10 - Add]");
            shown = true;
            const int n = static_cast<int>(lines.size());
            const bool room = n < maxLines;
            const PickResult r = PickList(p, lines, std::min(current, n), p.Settings.HighlightAttr);
            switch (r.End) {
                case PickResult::End::Cancelled: CloseWindow(p); return;
                case PickResult::End::Delete:
                    lines.erase(lines.begin() + (r.Item - 1));
                    current = std::max(1, std::min(r.Item, static_cast<int>(lines.size())));
                    break;
                case PickResult::End::Add:
                    // When the list is full, editAt stays 0, so the key changes nothing and the
                    // list is shown again.
                    if (room) {
                        lines.emplace_back();
                        editAt = n + 1;
                    }
                    break;
                case PickResult::End::Insert:  // before the highlighted line
                    if (room) {
                        editAt = r.Item;
                        lines.insert(lines.begin() + (editAt - 1), std::string());
                    }
                    break;
                case PickResult::End::Chosen: editAt = r.Item; break;
            }
        }
        if (editAt > 0) {
            std::string result = editor.Edit(lines[static_cast<size_t>(editAt - 1)]);
            if (result.empty()) {
                lines.erase(lines.begin() + (editAt - 1));
            } else {
                lines[static_cast<size_t>(editAt - 1)] = result;
                current = editAt;
            }
        }
        // Closed only after the edit, and on each pass, because the window's size depends on the
        // lines.
        if (shown) CloseWindow(p);
        if (lines.empty()) return;
    }
}

}  // namespace vora
