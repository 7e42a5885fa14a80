// The mouse as the program sees it, built from the terminal's reports.
// The program places the pointer at a reference cell and reads how far it
// moved from there; a terminal pointer cannot be moved, so placing it only
// takes the real pointer's cell as the new origin. Pure: times come in.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/key_decoder.h"

namespace vora::platform {

class MouseTracker {
public:
    // Both buttons pressed within this time count as both together.
    static constexpr int64_t BothButtonsMs = 50;

    void OnEvent(const MouseEvent& e, int64_t nowMs);
    MouseReport Read(int64_t nowMs);
    void Place(int row, int col);
    // A key was typed: a button still held stops repeating, as though it
    // had been let go (its release may never come).
    void EndHold() { Held_ = 0; }

private:
    int Held_ = 0;     // 1 left, 2 right
    int Latched_ = 0;  // pressed since the last read, so that a quick click is not lost
    int64_t PressMs_ = 0;
    bool Known_ = false;  // the real pointer's cell
    int Row_ = 0, Col_ = 0;
    bool OriginKnown_ = false;  // the real cell that stands for the placed cell
    int OriginRow_ = 0, OriginCol_ = 0;
    int PlacedRow_ = 10, PlacedCol_ = 40;
};

}  // namespace vora::platform
