#include "linkterm/app/register_all_parts.h"
#include "linkterm/shell/main_dialog.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("linkterm"));
    // Ties the window to its desktop entry (its name and icon in the desktop's task list).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.linkterm"));
    // The standard buttons of boxes and dialogs in Chinese, like every other text of the window.
    QTranslator standardTexts;
    if (standardTexts.load(QStringLiteral("qt_zh_CN"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&standardTexts);
    linkterm::RegisterAllParts();
    return linkterm::RunMainDialog();
}
