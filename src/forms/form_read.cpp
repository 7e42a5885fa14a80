/*
 * Reads a form file and prepares its text for filling. Each file is decoded to code page 437 with
 * its LFs paired with CRs, and included files are put in place of their directives until none is
 * left. Only then are the variable lines taken out and the placeholders brought to one spelling,
 * so included files can bring both. The length is checked for each file and again before each
 * insertion.
 */
#include "forms/form_read.h"

#include "calc/number_text.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "program/program.h"
#include "ui/edit_field.h"
#include "ui/file_services.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace vora {
namespace {

constexpr std::string_view Include = "FORM:";
constexpr std::string_view Variable = "FIELD:";
// A file of MaxFormText characters may take three bytes for each as UTF-8,
// and a character code page 437 lacks up to four (it becomes one "?").
constexpr int64_t MaxFormBytes = 4 * static_cast<int64_t>(MaxFormText) + 3;

bool IsOpening(char c) { return c == '<' || c == '[' || c == '{'; }
bool IsClosing(char c) { return c == '>' || c == ']' || c == '}'; }

IncludedForm LoadFormFile(const std::string& path, int& unmapped) {
    IncludedForm form;
    if (!platform::IsRegularFile(path)) return form;
    try {
        platform::File file(path, platform::File::Mode::Read);
        // Looked at before reading, so a huge file is turned away without being loaded.
        if (file.Size() > MaxFormBytes) {
            form.Kind = IncludedForm::Kind::TooLong;
            return form;
        }
    } catch (const platform::IoError&) {
        return form;
    }
    const auto bytes = platform::ReadWholeFile(path, static_cast<size_t>(MaxFormBytes));
    if (!bytes) return form;
    form.Text = FormFileText(*bytes, unmapped);
    // The limit in bytes is a loose one; the real limit counts characters after decoding.
    form.Kind = form.Text.size() > MaxFormText ? IncludedForm::Kind::TooLong : IncludedForm::Kind::Found;
    return form;
}

// A name with a drive, or a path from the root, is taken as it stands.
bool StandsAlone(const std::string& name) {
    return name.find(':') != std::string::npos || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
}

void TooLong(Program& p) {
    std::string answer;
    MessageBox(p, "Form is too long !", answer, 0, BoxMode::Normal);
}

}  // namespace

// Adds to `unmapped` rather than setting it, so one counter can run over a form and its includes.
std::string FormFileText(std::string_view bytes, int& unmapped) {
    platform::ForeignText decoded = platform::DecodeForeignText(bytes);
    unmapped += decoded.Unmapped;
    std::string out;
    out.reserve(decoded.Cp437.size() + decoded.Cp437.size() / 32 + 2);
    for (char c : decoded.Cp437) {
        // Bytes 26 are dropped wherever they stand, not just at the end.
        if (c == '\x1A') continue;
        // "a\nb" becomes "a\r\nb" and an existing CR LF stays as it is. The check looks at the
        // output, so a 26 dropped between CR and LF does not part them.
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
    }
    return out;
}

bool ResolveIncludes(std::string& text, const std::function<IncludedForm(const std::string& name)>& load) {
    size_t from = 0;
    for (int includes = 0;; ++includes) {
        const size_t at = text.find(Include, from);
        if (at == std::string::npos) return true;
        // The limit also ends a form that includes itself, which would otherwise go on without
        // end.
        if (includes == MaxFormIncludes) return false;
        const size_t nameStart = at + Include.size();
        // The directive may start anywhere in a line and takes the rest of it as the name; the
        // line end stays in the text.
        size_t end = text.find_first_of("\r\n", nameStart);
        if (end == std::string::npos) end = text.size();
        const std::string name(TrimBlanks(std::string_view(text).substr(nameStart, end - nameStart)));
        IncludedForm included = load(name);
        if (included.Kind == IncludedForm::Kind::TooLong) return false;
        // A missing include does not fail the form: the message is put into the text and comes out
        // with it.
        if (included.Kind == IncludedForm::Kind::Missing) included.Text = name + " not found";
        // Worked out before the text grows: 1000 characters less a directive of 15 plus 300
        // included make 1285.
        if (text.size() - (end - at) + included.Text.size() > MaxFormText) return false;
        text.replace(at, end - at, included.Text);
        // Nothing before the directive changed, but a new one may begin
        // in its last characters and end in the included text.
        from = at >= Include.size() - 1 ? at - (Include.size() - 1) : 0;
    }
}

void CollectFormVariables(std::string& text, std::vector<FormVariable>& variables) {
    std::string kept;
    kept.reserve(text.size());
    for (size_t start = 0; start < text.size();) {
        const size_t lf = text.find('\n', start);
        const size_t end = lf == std::string::npos ? text.size() : lf + 1;
        // Counts only in capitals and at the very start of a line. The line goes with its ending,
        // so no blank line is left in the form.
        if (text.compare(start, Variable.size(), Variable) != 0) {
            kept.append(text, start, end - start);
            start = end;
            continue;
        }
        std::string_view line = std::string_view(text).substr(start + Variable.size(), end - start - Variable.size());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        const size_t equals = line.find('=');
        FormVariable v;
        // "FIELD: total = [price]*2" gives the name TOTAL and the expression [PRICE]*2. The first
        // "=" divides, and without one the whole line is the name and the expression stays empty.
        v.Name = ToCapitals(std::string(TrimBlanks(line.substr(0, equals))));
        if (equals != std::string_view::npos) v.Expression = ToCapitals(std::string(TrimBlanks(line.substr(equals + 1))));
        variables.push_back(std::move(v));
        start = end;
    }
    text = std::move(kept);
}

// The last opening before a closing makes the pair, and the two need not match: "<a<b}" becomes
// "<a[B]". The length does not change, and a pair may span lines.
void RewritePlaceholders(std::string& text) {
    size_t open = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsOpening(text[i])) {
            open = i;
        } else if (IsClosing(text[i]) && open != std::string::npos) {
            text[open] = '[';
            text[i] = ']';
            for (size_t k = open + 1; k < i; ++k) text[k] = ToCapital(text[k]);
            open = std::string::npos;
        }
    }
}

bool ReadForm(Program& p, const std::string& path, FormText& form) {
    const Settings& s = p.Settings;
    // Emptied first and filled at the end, so after a failure the caller holds an empty form.
    form = FormText{};
    ClearScreen(p, s.TextAttr);
    // The names go down the screen, from the top again once it is full.
    int row = 1;
    auto list = [&](const std::string& name) {
        // Goes back to row 2, so the form's own path stays in row 1.
        if (row > 24) row = 2;
        // Blanks first, or a shorter name would leave the end of a longer one beside it.
        PutText(p, row, 1, s.Blanks79, s.TextAttr);
        PutText(p, row++, 1, name.substr(0, 79), s.TextAttr);
    };
    list(path);
    FlushScreen(p, false);

    int unmapped = 0;
    IncludedForm top = LoadFormFile(path, unmapped);
    if (top.Kind == IncludedForm::Kind::Missing) {
        NoteForNextKey(p, path + " not found");
        return false;
    }
    const std::string directory = SplitPath(path).Directory;
    const bool whole = top.Kind == IncludedForm::Kind::Found && ResolveIncludes(top.Text, [&](const std::string& name) {
        list(name);
        // Names are looked up from the top form's directory, even those inside an included file
        // from elsewhere.
        return LoadFormFile(StandsAlone(name) ? name : directory + name, unmapped);
    });
    if (!whole) {
        TooLong(p);
        return false;
    }
    form.Text = std::move(top.Text);
    // Must come before the rewriting, which would turn a "<" and ">" in an expression into
    // brackets.
    CollectFormVariables(form.Text, form.Variables);
    RewritePlaceholders(form.Text);
    if (unmapped > 0)
        NoteForNextKey(p, path + ": " + std::to_string(unmapped) + " characters not in code page 437 read as \"?\"");
    return true;
}

}  // namespace vora
