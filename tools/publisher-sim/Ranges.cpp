#include "Ranges.h"

#include <algorithm>

Part choosePart(const httplib::Ranges& ranges, std::string_view ifRange, const Validators& current,
                std::size_t length) {
    const Part whole{200, 0, length};
    if (ranges.size() != 1) {
        return whole;
    }
    // Compared as sent: a weak tag never matches, and a date only as Last-Modified wrote it.
    if (!ifRange.empty() && ifRange != current.entityTag && ifRange != current.lastModified.value_or("")) {
        return whole;
    }
    // The library writes a missing number as -1; "bytes=-" has neither.
    const auto [first, last] = ranges.front();
    if (first < 0 && last < 0) {
        return whole;
    }
    const Part none{416, 0, 0};
    if (first < 0) {
        const auto suffix = static_cast<std::size_t>(last);
        return suffix == 0 || length == 0 ? none : Part{206, length - std::min(suffix, length), length};
    }
    const auto from = static_cast<std::size_t>(first);
    if (from >= length) {
        return none;
    }
    // A range may end past the file; it then ends with the file.
    const std::size_t end = last < 0 ? length : std::min(static_cast<std::size_t>(last) + 1, length);
    return {206, from, end};
}

std::string contentRange(const Part& part, std::size_t length) {
    const std::string total = "/" + std::to_string(length);
    if (part.status == 416) {
        return "bytes *" + total;
    }
    return "bytes " + std::to_string(part.first) + "-" + std::to_string(part.end - 1) + total;
}
