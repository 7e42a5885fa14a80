// The search query, its clauses and the replace parameters.
#pragma once

namespace vora {

struct SearchState {};

}  // namespace vora
