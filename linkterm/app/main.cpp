#include "linkterm/app/register_all_parts.h"
#include "linkterm/shell/main_dialog.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("linkterm"));
    linkterm::RegisterAllParts();
    return linkterm::RunMainDialog();
}
