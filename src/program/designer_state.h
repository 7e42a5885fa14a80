// The screen designer's state: the restructuring map that carries stored
// records into the layout being designed, and the choices the menus keep.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vora {

struct DesignerState {
    // Restructuring map. SourceIndex[i]: the stored field whose data field i
    // takes (0 = none). SourceWidth[k]: the width source field k has in the
    // stored records (indexed by source field number, index 0 unused).
    std::vector<int> SourceIndex;
    std::vector<int> SourceWidth;
    int SourceFieldCount = 0;

    std::string ScreenFile;  // the datafile's ScreenFile, such as "NEWDATA.SCR"
    std::string BaseName;    // the same without the extension
    // The fields of the ScreenFile as loaded (its bytes before the macro
    // lines); none for a new design. A save finds them unchanged on disk,
    // or another copy saved a design meanwhile.
    std::optional<std::string> LoadedFields;

    int MenuChoice = 1;   // highlighted entry of the command menu
    int FieldChoice = 1;  // item last chosen in the field pick list
};

}  // namespace vora
