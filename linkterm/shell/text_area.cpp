#include "linkterm/shell/text_area.h"

#include <QPlainTextEdit>

namespace linkterm {

QWidget* CreateTextArea(QWidget* parent, int /*id*/, bool readOnly) {
    auto* area = new QPlainTextEdit(parent);
    area->setReadOnly(readOnly);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WrapAnywhere);
    area->setTabChangesFocus(false);
    return area;
}

} // namespace linkterm
