/*
 * Builds the send-side items and gives the rest of the program access to them by number alone. The
 * number is stored as the action's object name, and every later query or change finds the action
 * again by searching the main dialog for that name. So the numbers must be unique among the
 * dialog's actions, and the calls take effect only once the main dialog exists. A user's click
 * travels the other way, as a button click with the same number to MainDialogProc.
 */
#include "linkterm/shell/send_tools_menu.h"

#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include <initializer_list>

namespace linkterm {

namespace {

QAction* addItem(QMenu* menu, const QString& text, int id) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::number(id));
    // In Qt setChecked emits toggled but not triggered, so ticking an item from code does not run
    // its command.
    QObject::connect(a, &QAction::triggered, menu, [id] { MainDialogProc(id, kBnClicked); });
    return a;
}

// A group of items of which exactly one is ticked; the owner ticks the starting one.
void addChoice(QMenu* menu, int first, std::initializer_list<const char*> texts) {
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // The numbers follow the order of the texts: with first 40101, "累加和" in third place gets
    // 40103, so reordering the texts changes what a number stands for.
    int id = first;
    for (const char* text : texts) {
        QAction* a = addItem(menu, QString::fromUtf8(text), id++);
        a->setCheckable(true);
        group->addAction(a);
    }
}

void addFramingChoices(QMenu* checksum, QMenu* newLine, const QString& channel,
                       const FramingMenuItems& items) {
    addChoice(checksum->addMenu(channel), items.checksumFirst,
              {"无", "Modbus CRC-16", "累加和", "XOR"});
    addChoice(newLine->addMenu(channel), items.newLineFirst,
              {"文本前 CR LF", "文本后 CR LF", "文本后 LF", "文本后 CR"});
}

QAction* itemOf(int id) {
    QWidget* dialog = MainDialog();
    return dialog ? dialog->findChild<QAction*>(QString::number(id)) : nullptr;
}

} // namespace

void AddSendToolsMenu(QMenu* tools) {
    QMenu* checksum = tools->addMenu(QStringLiteral("附加校验"));
    QMenu* newLine = tools->addMenu(QStringLiteral("新行"));
    addFramingChoices(checksum, newLine, QStringLiteral("串口"), kSerialFramingItems);
    addFramingChoices(checksum, newLine, QStringLiteral("网络"), kNetFramingItems);

    QMenu* line = tools->addMenu(QStringLiteral("串口线路"));
    addItem(line, QStringLiteral("RTS"), kRtsMenuItem)->setCheckable(true);
    addItem(line, QStringLiteral("DTR"), kDtrMenuItem)->setCheckable(true);
    addItem(line, QStringLiteral("发送Break"), kBreakMenuItem);
    line->addSeparator();
    // The captions start empty and the items disabled, so they cannot be clicked; a caption can be
    // given later by number through SetMenuItemText.
    for (const int id : kModemLineItems)
        addItem(line, QString(), id)->setEnabled(false);

    addItem(tools, QStringLiteral("常用命令"), kSavedCommandsMenuItem);
    addItem(tools, QStringLiteral("恢复默认设置"), kRestoreDefaultsMenuItem);
}

void TickMenuItem(int id, bool ticked) {
    if (QAction* a = itemOf(id))
        a->setChecked(ticked);
}

bool IsMenuItemTicked(int id) {
    const QAction* a = itemOf(id);
    return a && a->isChecked();
}

void SetMenuItemText(int id, const QString& text) {
    if (QAction* a = itemOf(id))
        a->setText(text);
}

QString MenuItemText(int id) {
    const QAction* a = itemOf(id);
    return a ? a->text() : QString();
}

void EnableMenuItem(int id, bool enabled) {
    if (QAction* a = itemOf(id))
        a->setEnabled(enabled);
}

bool IsMenuItemEnabled(int id) {
    const QAction* a = itemOf(id);
    return a && a->isEnabled();
}

} // namespace linkterm
