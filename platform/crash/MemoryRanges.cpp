/*
 * Computes what memory a dump copies. StackRange picks each thread's stack stretch from the sorted
 * mappings. CaptureRanges trims the wanted ranges to a byte budget in the given order, merges them
 * and cuts the excluded ranges out.
 */
#include "platform/crash/MemoryRanges.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kRedZone = 128;
constexpr std::uint64_t kStackCap = 512 * 1024;
constexpr std::uint64_t kOverflowReach = 1024 * 1024;

std::vector<AddressRange> WithinBudget(const std::vector<AddressRange>& wanted, std::uint64_t budget) {
    std::vector<AddressRange> taken;
    for (const AddressRange& range : wanted) {
        if (budget == 0) {
            break;
        }
        if (range.begin < range.end) {
            // The range that crosses the budget is cut short: a budget of 100 with sizes 60 and 60
            // takes 60 and 40. Empty or inverted ranges cost nothing.
            const std::uint64_t size = std::min(range.size(), budget);
            taken.push_back({range.begin, range.begin + size});
            budget -= size;
        }
    }
    return taken;
}

std::vector<AddressRange> Merged(std::vector<AddressRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const AddressRange& a, const AddressRange& b) { return a.begin < b.begin; });
    std::vector<AddressRange> merged;
    for (const AddressRange& range : ranges) {
        // Touching ranges merge too: [0,10) and [10,20) become [0,20).
        if (!merged.empty() && range.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, range.end);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

std::vector<AddressRange> Without(const std::vector<AddressRange>& ranges, const AddressRange& cut) {
    std::vector<AddressRange> kept;
    for (const AddressRange& range : ranges) {
        // An empty cut, or one that misses, keeps the range whole. Otherwise up to two non-empty
        // pieces remain: [0,100) without [40,60) leaves [0,40) and [60,100).
        if (cut.end <= range.begin || range.end <= cut.begin || cut.begin >= cut.end) {
            kept.push_back(range);
            continue;
        }
        if (range.begin < cut.begin) {
            kept.push_back({range.begin, cut.begin});
        }
        if (cut.end < range.end) {
            kept.push_back({cut.end, range.end});
        }
    }
    return kept;
}

}  // namespace

std::optional<AddressRange> StackRange(const std::vector<Mapping>& mappings, std::uint64_t stackPointer) {
    for (const Mapping& mapping : mappings) {
        if (mapping.begin <= stackPointer && stackPointer < mapping.end) {
            const std::uint64_t begin =
                std::max(mapping.begin, stackPointer - std::min(stackPointer, kRedZone));
            return AddressRange{begin, std::min(mapping.end, begin + kStackCap)};
        }
        // Mappings ascend, so the first one starting above the stack pointer is the nearest above
        // it, whether the pointer lies below every mapping or in a gap.
        if (stackPointer < mapping.begin) {
            if (!mapping.writable || mapping.begin - stackPointer > kOverflowReach) {
                return std::nullopt;
            }
            return AddressRange{mapping.begin, std::min(mapping.end, mapping.begin + kStackCap)};
        }
    }
    return std::nullopt;
}

std::vector<AddressRange> CaptureRanges(const std::vector<AddressRange>& wanted,
                                        const std::vector<AddressRange>& excluded, std::uint64_t budget) {
    // The budget is spent before merging and cutting, so overlapping wanted ranges each count in
    // full and excluded bytes are not given back.
    std::vector<AddressRange> ranges = Merged(WithinBudget(wanted, budget));
    for (const AddressRange& cut : excluded) {
        ranges = Without(ranges, cut);
    }
    return ranges;
}
