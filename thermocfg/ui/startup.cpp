#include "thermocfg/ui/startup.h"

#include "thermocfg/ui/frm_splash.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace thermocfg {

bool SplashRunning = false;

namespace {

// The standard buttons of boxes and dialogs in Chinese, like every other text of the tool.
void InstallStandardTexts() {
    static QTranslator* standardTexts = nullptr;
    if (standardTexts)
        return;
    standardTexts = new QTranslator(QCoreApplication::instance());
    if (standardTexts->load(QStringLiteral("qt_zh_CN"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(standardTexts);
}

} // namespace

void StartUp(std::function<void()> showMain) {
    InstallStandardTexts();
    SplashRunning = true;
    auto* splash = new frmSplash(std::move(showMain));
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
}

} // namespace thermocfg
