#include "linkterm/shell/text_area.h"

#include "linkterm/areas/byte_area.h"
#include "linkterm/areas/send_byte_area.h"
#include "linkterm/datapath/zero_marks.h"

namespace linkterm {

QWidget* CreateTextArea(QWidget* parent, int id, bool readOnly) {
    // The receive areas hold bytes and must take floods of them: the byte-holding area. The
    // send areas hold bytes too, and are edited.
    if (readOnly) {
        auto* area = new ByteArea(parent);
        area->setZeroMarks(ZeroMarksOf(id));
        return area;
    }
    return new SendByteArea(ZeroMarksOf(id), parent);
}

} // namespace linkterm
