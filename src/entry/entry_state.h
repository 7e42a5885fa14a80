// The data entry loop: current field, unsaved changes and the remembered answer.
#pragma once

namespace vora {

struct EntryState {};

}  // namespace vora
