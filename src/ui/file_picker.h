// The file picker: files of the current directory matching a pattern, then
// its directories, then the other drives; the user may walk into
// directories and drives before choosing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vora {

struct ScreenContext;

// Where the picker window stands and how it looks.
struct FilePickerOptions {
    int Row = 4, Col = 22;
    int MaxHeight = 12;  // rows of the window at most
    uint8_t TextAttr = 0, FrameAttr = 0;
    int Style = 1;  // single-line frame
    uint8_t ShadowAttr = 0;
    int ShadowType = 0, Explode = 0;
    uint8_t HighlightAttr = 0;
};

// The picker at (row, col) in the program's colours, 12 rows at most.
FilePickerOptions PickerAt(const ScreenContext& p, int row, int col);

// Shows the picker window and returns the chosen file's full path. For a
// pattern other than "*.*" the name comes back without its extension. A path
// ending in "/" means that nothing was chosen. The current directory is the
// same afterwards.
std::string FilePicker(ScreenContext& p, std::string_view pattern, const FilePickerOptions& options);

// The file a picker's result names for `pattern`: a listed name comes back
// without the pattern's extension, a typed one as it was typed (with or
// without it). The extension is added unless the name as it stands is a
// file and the name with the extension is not. "*.*" takes the name as it is.
std::string WithPatternExtension(const std::string& picked, std::string_view pattern);

// The datafile picker: the ScreenFiles ("*.SCR") of the current directory.
std::string PickDatafile(ScreenContext& p);

}  // namespace vora
