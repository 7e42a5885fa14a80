// Reading a FormFile: free text with FORM: includes, FIELD: variables and
// placeholders such as <Name>, {Name} or [NAME], made ready to be filled.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vora {

struct Program;

constexpr size_t MaxFormText = 32000;  // the whole form, included files too
// Includes resolved in one form at most: a file that includes itself
// without growing would otherwise be resolved for ever.
constexpr int MaxFormIncludes = 4096;

// A FIELD: line: "FIELD: name = expression", both trimmed and in capitals.
struct FormVariable {
    std::string Name;
    std::string Expression;
    std::string Value;  // worked out anew for every record
};

struct FormText {
    std::string Text;  // includes resolved, FIELD: lines out, placeholders rewritten
    std::vector<FormVariable> Variables;
};

// The text of a form file as written by hand: every byte 26 removed, UTF-8
// turned into code page 437 (counted in `unmapped` where a character has no
// code), and a LF without a CR before it made CR LF, so that the output
// keeps CR LF line ends.
std::string FormFileText(std::string_view bytes, int& unmapped);

// What an include directive names.
struct IncludedForm {
    enum class Kind { Found, Missing, TooLong } Kind = Kind::Missing;
    std::string Text;  // Found: the file's text (FormFileText)
};

// Replaces every "FORM:" and the name after it (up to the line end) by the
// text `load` gives for the name, or by the name and " not found"; searched
// again from where the last one stood, so included text is resolved too.
// False when the text would pass MaxFormText, or after MaxFormIncludes
// includes (a form that includes itself).
bool ResolveIncludes(std::string& text, const std::function<IncludedForm(const std::string& name)>& load);

// Takes every line that begins with "FIELD:" out of `text`, with its line
// end, into `variables` in order.
void CollectFormVariables(std::string& text, std::vector<FormVariable>& variables);

// Every placeholder rewritten in place: "<", "[" or "{" up to the next ">",
// "]" or "}" (a later opening before that closing starts it anew) becomes
// "[" + inner text in capitals + "]", of the same length.
void RewritePlaceholders(std::string& text);

// Reads the form file `path` and the files it includes (a name without a
// drive is found in the directory of `path`), listing their names on a
// cleared screen. "Form is too long !" (waiting for a key) and false when
// the whole text would pass MaxFormText. A form that does not end in a
// line end gets one, as a printer would end its last line.
bool ReadForm(Program& p, const std::string& path, FormText& form);

}  // namespace vora
