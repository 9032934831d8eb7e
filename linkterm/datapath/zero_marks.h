#pragma once
// Where a text area shows the character 0x07 in place of a received or converted zero byte, so
// that text with zero bytes can be shown and turned back into the same bytes. Positions are
// byte offsets into the area's text, in ascending order.
//
// A list is only read and changed on the user-interface thread (the receive display step, the
// conversions and the send path all reach it there), so it needs no lock of its own.

#include <cstdint>
#include <vector>

namespace linkterm {

class ZeroMarkList {
public:
    const std::vector<std::uint32_t>& positions() const { return positions_; }
    bool empty() const { return positions_.empty(); }
    // Whether position carries a mark (binary search: the list is ascending).
    bool isMarked(std::uint32_t position) const;

private:
    friend void AppendZeroMark(ZeroMarkList& list, std::uint32_t position);
    friend void ClearZeroMarks(ZeroMarkList& list);
    // The area let its first cut bytes go: their marks go, the others move down by cut.
    void DropZeroMarksBefore(ZeroMarkList& list, std::uint32_t cut);
    friend void DropZeroMarksBefore(ZeroMarkList& list, std::uint32_t cut);
    std::vector<std::uint32_t> positions_;
};

// Adds a mark at the end of the list; positions come in ascending order.
void AppendZeroMark(ZeroMarkList& list, std::uint32_t position);
void ClearZeroMarks(ZeroMarkList& list);
// The area let its first cut bytes go: their marks go, the others move down by cut.
void DropZeroMarksBefore(ZeroMarkList& list, std::uint32_t cut);

// The list of area 1006, 1011, 1018 or 1019; the lists live for the whole run. Any other
// number has no list (nullptr).
ZeroMarkList* ZeroMarksOf(int areaId);

} // namespace linkterm
