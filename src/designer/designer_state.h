// The screen designer's maps and buffers.
#pragma once

namespace vora {

struct DesignerState {};

}  // namespace vora
