// Form fill: the form chosen for the next fill. Everything else a fill needs
// (the processed text, the variables, the open printer or file) lives only
// while the fill runs.
#pragma once

#include <string>

namespace vora {

struct FormState {
    // Picked from the F10 menu's "Formfill" for the F9 that follows; forgotten after each fill.
    std::string ChosenForm;
};

}  // namespace vora
