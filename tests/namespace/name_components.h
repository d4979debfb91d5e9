// Test helper: the dot-separated components of a parameter name.
#pragma once

#include <string_view>
#include <vector>

// Splits at every dot and keeps empty pieces: "A..B" gives "A", "", "B", and "" gives one empty
// piece. The views point into name, so its storage must outlive the result.
inline std::vector<std::string_view> NameComponents(std::string_view name) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    for (std::size_t dot = name.find('.'); dot != std::string_view::npos;
         dot = name.find('.', start)) {
        components.push_back(name.substr(start, dot - start));
        start = dot + 1;
    }
    components.push_back(name.substr(start));
    return components;
}
