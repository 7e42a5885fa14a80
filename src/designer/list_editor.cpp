#include "designer/list_editor.h"

#include <algorithm>

#include "program/program.h"
#include "ui/message_box.h"
#include "ui/pick_list.h"

namespace vora {
namespace {

constexpr int kLineLength = 78;

int Longest(const std::vector<std::string>& items) {
    size_t n = 0;
    for (const auto& s : items) n = std::max(n, s.size());
    return static_cast<int>(n);
}

bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

struct Editor {
    Program& p;
    std::string_view prompt;
    int maxLines;
    int choices;          // field names offered in field-choosing mode
    int fieldChoice = 1;  // the field-choosing list stays on the last choice

    // Returns the new text of a line (empty: delete it).
    std::string Edit(const std::string& line) {
        if (prompt == kChooseFieldMode) return ChooseField(line);
        std::string answer = line;
        MessageBox(p, prompt, answer, kLineLength, BoxMode::Normal);
        return IsBlank(answer) ? std::string() : answer;
    }

    std::string ChooseField(const std::string& line) {
        const FieldTable& t = p.fields;
        std::vector<std::string> names;
        for (int i = 1; i <= std::min(choices, t.FieldCount); ++i) names.push_back(t.At(i).Name);
        if (names.empty()) return line;
        const int height = std::min(static_cast<int>(names.size()) + 2, 18);
        const int width = std::max(Longest(names) + 4, 16);
        const uint8_t attr = p.settings.TextAttr;
        OpenWindow(p, 6, std::max(60 - width / 2, 1), height, width, attr, attr, 1);
        WinTitle(p, 1, attr, "Choose field:");
        const PickResult picked = PickList(p, names, fieldChoice, p.settings.HighlightAttr);
        CloseWindow(p);
        const int r = picked.item;
        if (!picked.chosen() || r > static_cast<int>(names.size())) return line;
        fieldChoice = r;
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
            lines.emplace_back();
            editAt = 1;
        } else {
            const int height = std::min(static_cast<int>(lines.size()) + 2, 20);
            const int width = std::max(Longest(lines) + 4, 17);
            const uint8_t attr = p.settings.TextAttr;
            OpenWindow(p, 4, std::max(40 - width / 2, 1), height, width, attr, attr, 1);
            WinTitle(p, 1, attr, title);
            WinTitle(p, 5, attr, "[F10 - Add]");
            shown = true;
            const int n = static_cast<int>(lines.size());
            const bool room = n < maxLines;
            const PickResult r = PickList(p, lines, std::min(current, n), p.settings.HighlightAttr);
            switch (r.end) {
                case PickResult::End::Cancelled: CloseWindow(p); return;
                case PickResult::End::Delete:
                    lines.erase(lines.begin() + (r.item - 1));
                    current = std::max(1, std::min(r.item, static_cast<int>(lines.size())));
                    break;
                case PickResult::End::Add:
                    if (room) {
                        lines.emplace_back();
                        editAt = n + 1;
                    }
                    break;
                case PickResult::End::Insert:  // before the highlighted line
                    if (room) {
                        editAt = r.item;
                        lines.insert(lines.begin() + (editAt - 1), std::string());
                    }
                    break;
                case PickResult::End::Chosen: editAt = r.item; break;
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
        if (shown) CloseWindow(p);
        if (lines.empty()) return;
    }
}

}  // namespace vora
