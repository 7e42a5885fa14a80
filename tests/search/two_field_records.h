// The records the search tests run on: NAME: (6) and CITY: (4).
#pragma once

#include <string>

namespace vora::testing {

inline std::string Rec(std::string name, std::string city) {
    name.resize(6, ' ');
    city.resize(4, ' ');
    return name + city;
}

inline const std::string TwoFieldFile =
    Rec("SMITH", "BOST") + Rec("JONES", "PARI") + Rec("SMITHY", "ROME") + Rec("BROWN", "OSLO");

}  // namespace vora::testing
