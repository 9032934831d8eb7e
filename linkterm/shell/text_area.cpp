#include "linkterm/shell/text_area.h"

#include "linkterm/datapath/byte_area.h"

#include <QPlainTextEdit>

namespace linkterm {

QWidget* CreateTextArea(QWidget* parent, int id, bool readOnly) {
    // The receive areas hold bytes and must take floods of them: the byte-holding area.
    if (id == 1011 || id == 1018)
        return new ByteArea(parent);
    auto* area = new QPlainTextEdit(parent);
    area->setReadOnly(readOnly);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WrapAnywhere);
    area->setTabChangesFocus(false);
    return area;
}

} // namespace linkterm
