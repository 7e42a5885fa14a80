// What the transfer remembers while the program runs (never stored).
#pragma once

#include <string>

namespace vora {

struct TransferState {
    // The directory of the last target picked interactively, ending in a
    // separator; empty until one is picked.
    std::string TransferDir;
};

}  // namespace vora
