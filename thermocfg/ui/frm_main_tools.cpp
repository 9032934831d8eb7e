// The main window's tools menu (工具) above the form, and the port as the live monitor borrows
// it. The form's controls move into a container of the form's size below the menu bar, so each
// keeps its place within the form.

#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/io_indicator.h"
#include "thermocfg/ui/live_monitor_window.h"
#include "thermocfg/ui/module_search_dialog.h"
#include "thermocfg/ui/read_all_run.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace thermocfg {

void frmMain::InstallToolsMenu() {
    if (menuBar_)
        return;
    const QSize formSize = size();
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("form"));
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("toolsMenuBar"));
    menuBar_->setAccessibleName(QStringLiteral("菜单栏"));
    QMenu* tools = menuBar_->addMenu(QStringLiteral("工具"));
    tools->setObjectName(QStringLiteral("toolsMenu"));

    auto* readAll = tools->addAction(QStringLiteral("全部读取"));
    readAll->setObjectName(QStringLiteral("actionReadAll"));
    readAll->setCheckable(true);
    auto* run = new ReadAllRun(*this);
    run->setObjectName(QStringLiteral("readAllRun"));
    connect(readAll, &QAction::triggered, this, [run, readAll](bool on) {
        if (on)
            readAll->setChecked(run->Start());
        else
            run->Stop();
    });
    connect(run, &ReadAllRun::Finished, readAll, [readAll] { readAll->setChecked(false); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, run, &ReadAllRun::Stop);

    auto* monitor = tools->addAction(QStringLiteral("实时监测"));
    monitor->setObjectName(QStringLiteral("actionLiveMonitor"));
    connect(monitor, &QAction::triggered, this, [this] {
        auto* window = findChild<LiveMonitorWindow*>();
        if (!window)
            window = new LiveMonitorWindow(*this, this);
        window->show();
        window->raise();
        window->activateWindow();
    });

    auto* search = tools->addAction(QStringLiteral("查找模块"));
    search->setObjectName(QStringLiteral("actionModuleSearch"));
    connect(search, &QAction::triggered, this, [this] {
        auto* dialog = findChild<ModuleSearchDialog*>();
        if (!dialog)
            dialog = new ModuleSearchDialog(*this, library_);
        dialog->open();
        dialog->StartSearch();
    });

    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, formSize.width(), menuHeight);
    form_->setGeometry(0, menuHeight, formSize.width(), formSize.height());
    for (QWidget* control : controls) {
        const QRect place = control->geometry();
        const bool hidden = control->isHidden();
        control->setParent(form_);
        control->setGeometry(place);
        if (!hidden && isVisible())
            control->show();
    }
    if (isVisible()) {
        form_->show();
        menuBar_->show();
    }
    setFixedSize(formSize.width(), formSize.height() + menuHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmMain::LendPort(bool lent) {
    if (lent == portLent_)
        return;
    portLent_ = lent;
    noAnswerTimer_->stop();
    for (const auto& [command, button] : commandButtons_)
        button->setEnabled(!lent);
    cmdClosePort->setEnabled(!lent && oComm && oComm->PortOpen());
    if (auto* readAll = findChild<QAction*>(QStringLiteral("actionReadAll")))
        readAll->setEnabled(!lent);
    if (auto* run = findChild<ReadAllRun*>())
        run->Stop();
    AppendMonitor(lent ? QStringLiteral("实时监测使用串口，本窗口的命令暂停")
                       : QStringLiteral("实时监测已停止，串口交还本窗口"));
}

QString frmMain::StationText() const {
    return Slaveaddr->text();
}

void frmMain::OpenFoundPort(std::int32_t port, std::int32_t rate) {
    const int entry = ComboPort->findText(QStringLiteral("COM%1").arg(port), Qt::MatchExactly);
    if (entry < 0 || (oComm && oComm->PortOpen()))
        return;
    ComboPort->setCurrentIndex(entry);
    Combt->setCurrentIndex(Combt->findText(QString::number(rate), Qt::MatchExactly));
    StopBit->setCurrentIndex(0);
    Parity->setCurrentIndex(0);
    cmdOpenPort_Click();
}

void frmMain::CloseTools() {
    // The monitor gives the port back as it goes, and that needs the window's controls.
    qDeleteAll(findChildren<LiveMonitorWindow*>());
    qDeleteAll(findChildren<ModuleSearchDialog*>());
}

int frmMain::ChosenChannel() const {
    return CHx->currentIndex();
}

void frmMain::ChooseChannel(int channel) {
    CHx->setCurrentIndex(channel);
}

QString frmMain::ShownText(Field field) const {
    const QWidget* widget = FieldWidget(field);
    if (!widget)
        return {};
    if (widget->accessibleDescription() == QStringLiteral("无值"))
        return QStringLiteral("无值");
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* list = qobject_cast<const QComboBox*>(widget))
        return list->currentIndex() >= 0 ? list->currentText() : QStringLiteral("无值");
    if (const auto* indicator = qobject_cast<const IoIndicator*>(widget))
        return indicator->accessibleDescription();
    return {};
}

} // namespace thermocfg
