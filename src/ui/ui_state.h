// State shared by the toolkit's widgets: the line editor's modes and the
// flags that let a menu bar and its pull-downs walk into each other.
#pragma once

namespace vora {

struct UiState {
    // Line editor.
    bool LineInsertMode = false;    // typing inserts instead of overwriting

    // Menu bar and pull-down coordination.
    bool BarActive = false;     // a menu bar is waiting above the pull-down
    int BarStep = 0;            // -1 / +1: a pull-down was left with Left / Right
    bool PullDownOpen = false;  // a pull-down was showing when the bar took over
};

}  // namespace vora
