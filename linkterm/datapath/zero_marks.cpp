/*
 * Keeps ascending byte offsets in a vector that lookups and cuts search by halving, so appends
 * must come in order.
 */
#include "linkterm/datapath/zero_marks.h"

#include <algorithm>

namespace linkterm {

bool ZeroMarkList::isMarked(std::uint32_t position) const {
    return std::binary_search(positions_.begin(), positions_.end(), position);
}

void AppendZeroMark(ZeroMarkList& list, std::uint32_t position) {
    list.positions_.push_back(position);
}

void ClearZeroMarks(ZeroMarkList& list) {
    list.positions_.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    list.positions_.shrink_to_fit();
}

void DropZeroMarksBefore(ZeroMarkList& list, std::uint32_t cut) {
    auto& p = list.positions_;
    // A mark at cut itself stays: 3, 8, 12 cut at 8 become 0, 4.
    p.erase(p.begin(), std::lower_bound(p.begin(), p.end(), cut));
    for (auto& position : p)
        position -= cut;
}

ZeroMarkList* ZeroMarksOf(int areaId) {
    static ZeroMarkList serialSend, serialReceive, netReceive, netSend;
    switch (areaId) {
    case 1006:
        return &serialSend;
    case 1011:
        return &serialReceive;
    case 1018:
        return &netReceive;
    case 1019:
        return &netSend;
    default:
        return nullptr;
    }
}

} // namespace linkterm
