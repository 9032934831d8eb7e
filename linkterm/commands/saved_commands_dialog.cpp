/*
 * Holds the saved commands in one list and shows them in a table whose row numbers are the list's
 * indexes. Cell edits write into the list and save it; adding, removing, moving and importing
 * change a copy and hand it to SetSavedCommands, which replaces the list, saves it and refills the
 * table. Sending passes the selected row and the chosen channel to SendSavedCommand, which turns
 * the command into bytes before it calls a sender.
 */
#include "linkterm/commands/saved_commands_dialog.h"

#include "linkterm/channels/send_controls.h"
#include "linkterm/net/net_send.h"
#include "linkterm/serial/serial_send.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/send_tools_menu.h"
#include "platform/data_file.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace linkterm {

namespace {

const QString kApp = QStringLiteral("linkterm");
const QString kSection = QStringLiteral("Commands");
// Indexed by the SendChecksum value, and a box index is cast back to that type, so the order here
// must stay that of the enumeration.
const char* const kChecksumTexts[] = {"无", "Modbus CRC-16", "累加和", "XOR"};
enum Column { kName, kText, kHex, kCheck };

std::vector<SavedCommand>& commands() {
    static std::vector<SavedCommand> list;
    return list;
}

// Writes the settings of the whole list in one call, whichever command changed. It reads
// commands(), so the list must be updated first.
void keep() {
    std::vector<platform::SettingValue> values;
    for (const auto& [key, value] : CommandSettings(commands()))
        values.push_back({kSection, key, value});
    platform::saveSettings(kApp, values);
}

// What assistive technologies read of a command's "16进制" cell.
QString hexDescription(bool hex) {
    return hex ? QStringLiteral("16进制") : QStringLiteral("文本");
}

void fileError() {
    platform::showMessageBox(MainDialog(), QStringLiteral("文件打开失败！"),
                             QStringLiteral(" 信息提示 "), platform::MsgIcon::Error);
}

// The table is only a view of commands(). Each row holds items for the four columns plus a choice
// box laid over the last one.
class SavedCommandsWindow : public QDialog {
public:
    explicit SavedCommandsWindow(QWidget* owner) : QDialog(owner) {
        setObjectName(QStringLiteral("savedCommands"));
        setWindowTitle(QStringLiteral("常用命令"));
        setModal(false);
        table_ = new QTableWidget(0, 4, this);
        table_->setObjectName(QStringLiteral("commandTable"));
        table_->setAccessibleName(QStringLiteral("常用命令"));
        table_->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("内容"),
                                           QStringLiteral("16进制"), QStringLiteral("校验")});
        table_->horizontalHeader()->setSectionResizeMode(kText, QHeaderView::Stretch);
        table_->horizontalHeader()->setSectionResizeMode(kHex, QHeaderView::ResizeToContents);
        table_->setColumnWidth(kCheck, 150);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setSelectionMode(QAbstractItemView::SingleSelection);
        // A double click sends; a cell is edited with F2 or a click on the selected cell.
        table_->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
        // The filter sees key presses before the table does, which lets Enter send the command.
        table_->installEventFilter(this);
        connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { sendSelected(); });
        // The table reports the program's own item changes here as well as the user's. Without the
        // filling_ test, a refill would write cells back into the list and save it again and
        // again.
        connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
            if (!filling_)
                takeItem(item);
        });

        serial_ = new QRadioButton(QStringLiteral("串口"), this);
        serial_->setObjectName(QStringLiteral("toSerial"));
        // Radio buttons with the same parent exclude each other, so serial_ alone tells the
        // channel: unchecked means network.
        serial_->setChecked(true);
        auto* network = new QRadioButton(QStringLiteral("网络"), this);
        network->setObjectName(QStringLiteral("toNetwork"));
        auto* channelRow = new QHBoxLayout;
        channelRow->addWidget(serial_);
        channelRow->addWidget(network);
        channelRow->addStretch();

        auto* buttons = new QHBoxLayout;
        auto button = [this, buttons](const QString& text, const char* name, auto handler) {
            auto* b = new QPushButton(text, this);
            b->setObjectName(QString::fromLatin1(name));
            // Push buttons in a dialog are auto-default unless told otherwise, and Enter could
            // then press one of them.
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, handler);
            buttons->addWidget(b);
        };
        button(QStringLiteral("发送"), "send", [this] { sendSelected(); });
        button(QStringLiteral("添加"), "add", [this] { add(); });
        button(QStringLiteral("删除"), "remove", [this] { remove(); });
        button(QStringLiteral("上移"), "up", [this] { move(-1); });
        button(QStringLiteral("下移"), "down", [this] { move(1); });
        button(QStringLiteral("导入"), "import", [this] { importFile(); });
        button(QStringLiteral("导出"), "export", [] { exportFile(); });

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(channelRow);
        layout->addWidget(table_);
        layout->addLayout(buttons);
        resize(620, 320);
        refill();
    }

    // Rebuilds every row from the list with new items and boxes, keeping the selection by row
    // number and not by command.
    void refill() {
        filling_ = true;
        // Read before the row count changes, because shrinking the table can move the current row.
        const int selected = table_->currentRow();
        table_->setRowCount(static_cast<int>(commands().size()));
        for (int row = 0; row < table_->rowCount(); ++row) {
            const SavedCommand& c = commands()[static_cast<std::size_t>(row)];
            table_->setItem(row, kName, new QTableWidgetItem(c.name));
            table_->setItem(row, kText, new QTableWidgetItem(c.text));
            auto* hex = new QTableWidgetItem;
            // The editable flag is left out, so this cell is changed by its tick box and opens no
            // text editor.
            hex->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            hex->setCheckState(c.hex ? Qt::Checked : Qt::Unchecked);
            hex->setData(Qt::AccessibleTextRole, hexDescription(c.hex));
            table_->setItem(row, kHex, hex);
            // The choice box over the cell is no part of the table's accessible cells; the
            // item under it carries its choice, so that a screen reader reads the cell.
            auto* checkItem = new QTableWidgetItem;
            checkItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            checkItem->setData(Qt::AccessibleTextRole,
                               QString::fromUtf8(kChecksumTexts[static_cast<int>(c.checksum)]));
            table_->setItem(row, kCheck, checkItem);
            auto* check = new QComboBox(table_);
            check->setAccessibleName(QStringLiteral("校验"));
            for (const char* text : kChecksumTexts)
                check->addItem(QString::fromUtf8(text));
            check->setCurrentIndex(static_cast<int>(c.checksum));
            // The signal comes from a user's choice, not from setCurrentIndex. The row is found by
            // looking for the box itself, and the choice is stored, described and saved in that
            // order.
            connect(check, &QComboBox::activated, this, [this, check](int index) {
                for (int r = 0; r < table_->rowCount(); ++r)
                    if (table_->cellWidget(r, kCheck) == check) {
                        commands()[static_cast<std::size_t>(r)].checksum =
                            static_cast<SendChecksum>(index);
                        filling_ = true; // the description below is no edit of the user's
                        table_->item(r, kCheck)->setData(Qt::AccessibleTextRole,
                                                         check->itemText(index));
                        filling_ = false;
                        keep();
                    }
            });
            // The table takes ownership of the box and disposes of the one it replaces, so
            // repeated refills do not pile up boxes.
            table_->setCellWidget(row, kCheck, check);
        }
        // With the last of three rows selected and then removed, selected is 2 and the clamp gives
        // 1. With no current row, -1 becomes 0, so a table with rows ends up with one selected.
        if (table_->rowCount() > 0)
            table_->selectRow(std::clamp(selected, 0, table_->rowCount() - 1));
        filling_ = false;
    }

    void selectRow(int row) { table_->selectRow(row); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // While a cell is edited its editor has the keys, so Enter here is the table's own.
        if (watched == table_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return is the main key and Enter the keypad's. Returning true ends the event here,
            // so neither the table nor the dialog acts on it too.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                sendSelected();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    // Copies one edited cell into the command of the same row and saves. The checksum column is
    // not handled here, since its box stores the choice itself.
    void takeItem(QTableWidgetItem* item) {
        const int row = item->row();
        // An item that is in no table reports row -1.
        if (row < 0 || row >= static_cast<int>(commands().size()))
            return;
        SavedCommand& c = commands()[static_cast<std::size_t>(row)];
        if (item->column() == kName)
            c.name = item->text();
        else if (item->column() == kText)
            c.text = item->text();
        else if (item->column() == kHex) {
            c.hex = item->checkState() == Qt::Checked;
            // Setting the description raises itemChanged again, which would run takeItem a second
            // time from within itself.
            filling_ = true; // the description below is no edit of the user's
            item->setData(Qt::AccessibleTextRole, hexDescription(c.hex));
            filling_ = false;
        }
        keep();
    }
    void sendSelected() {
        const int row = table_->currentRow();
        if (row >= 0)
            SendSavedCommand(row, serial_->isChecked() ? CommandChannel::Serial
                                                       : CommandChannel::Network);
    }
    // The number in the name is the new length of the list: with three commands the next is 命令4.
    // Names are labels and may repeat, as rows are told apart by position.
    void add() {
        auto list = commands();
        list.push_back(
            {QStringLiteral("命令%1").arg(list.size() + 1), QString(), false, SendChecksum::None});
        // This refills the table before it returns, so the new last row exists for the selection
        // and the editor opened below.
        SetSavedCommands(list);
        table_->selectRow(table_->rowCount() - 1);
        table_->editItem(table_->item(table_->rowCount() - 1, kText));
    }
    // The refill keeps the row number, so the command after the removed one becomes selected, or
    // the new last one at the end.
    void remove() {
        const int row = table_->currentRow();
        if (row < 0)
            return;
        auto list = commands();
        list.erase(list.begin() + row);
        SetSavedCommands(list);
    }
    void move(int by) {
        const int row = table_->currentRow();
        const int to = row + by;
        // Moving row 0 up gives -1 and moving the last row down gives the list's size; both leave
        // the list alone.
        if (row < 0 || to < 0 || to >= static_cast<int>(commands().size()))
            return;
        auto list = commands();
        std::swap(list[static_cast<std::size_t>(row)], list[static_cast<std::size_t>(to)]);
        SetSavedCommands(list);
        // The refill leaves the old row selected. Selecting the new one lets repeated presses
        // carry the same command further.
        table_->selectRow(to);
    }
    // Adds the file's commands after the present ones. The list is changed only once the whole
    // file has been read, so a failure leaves it as it was.
    void importFile() {
        const auto path = platform::chooseFile(
            {this,
             platform::FileDialogKind::Open,
             {QStringLiteral("Text Files(*.txt)"), QStringLiteral("All Files(*.*)")},
             {}});
        if (!path)
            return;
        platform::DataFile file = platform::DataFile::openForReading(*path);
        const auto size = file.isOpen() ? file.size() : std::nullopt;
        // An unopened file has no size, so it shares this message with one that is too large. The
        // limit is 16 << 20 = 16777216 bytes, and a file of exactly that size is taken.
        if (!size || *size > (16 << 20)) {
            fileError();
            return;
        }
        QByteArray bytes(static_cast<qsizetype>(*size), '\0');
        // A short read counts as a failure, as the rest of the buffer would still be zero bytes.
        if (file.readAt(0, bytes.data(), *size) != *size) {
            fileError();
            return;
        }
        auto list = commands();
        for (const SavedCommand& c : ImportCommands(bytes))
            list.push_back(c);
        SetSavedCommands(list);
    }
    // Exports the list and not the table, so it needs no window state. An edit still open in a
    // cell is not in the list yet.
    static void exportFile() {
        const auto path = platform::chooseFile({MainDialog(),
                                                platform::FileDialogKind::Save,
                                                {QStringLiteral("Text Files(*.txt)")},
                                                QStringLiteral("txt")});
        if (!path)
            return;
        const QByteArray bytes = ExportCommands(commands());
        platform::DataFile file = platform::DataFile::createAnew(*path);
        if (!file.isOpen() || !file.writeAll(bytes.constData(), bytes.size()))
            fileError();
    }

    QTableWidget* table_ = nullptr;
    QRadioButton* serial_ = nullptr;
    // True while the program itself changes items; itemChanged is then ignored. Set it around any
    // new code that writes to items.
    bool filling_ = false;
};

// The pointer turns null by itself when the main dialog destroys the window. Closing only hides
// the window, so it goes on being refilled and is shown again later.
QPointer<SavedCommandsWindow>& window() {
    static QPointer<SavedCommandsWindow> w;
    return w;
}

} // namespace

// This refers to the live list, whose elements change with each edit; copy it to keep a state.
const std::vector<SavedCommand>& SavedCommands() {
    return commands();
}

void SetSavedCommands(const std::vector<SavedCommand>& list) {
    // The list is replaced first because both keep and refill read it.
    commands() = list;
    keep();
    if (window())
        window()->refill();
}

bool SendSavedCommand(int row, CommandChannel channel) {
    // Checked here as well as in the dialog, since callers elsewhere may pass any row.
    if (row < 0 || row >= static_cast<int>(commands().size()))
        return false;
    const std::optional<QByteArray> bytes = CommandBytes(commands()[static_cast<std::size_t>(row)]);
    if (!bytes) {
        WarnSend(QStringLiteral("16进制数据格式错误，无法发送数据"));
        return false;
    }
    return channel == CommandChannel::Serial ? SendSerialBytesOnce(*bytes)
                                             : SendNetBytesOnce(*bytes);
}

QDialog* ShowSavedCommandsDialog() {
    QWidget* owner = MainDialog();
    if (!owner)
        return nullptr;
    if (!window())
        window() = new SavedCommandsWindow(owner);
    window()->show();
    window()->raise();
    window()->activateWindow();
    return window();
}

void RegisterSavedCommands() {
    RegisterStartStep([] {
        // Assigned directly, because SetSavedCommands would write the values just loaded back to
        // the settings. A window made later fills itself from this list.
        commands() = LoadCommands(
            [](const QString& key) { return platform::loadSetting(kApp, kSection, key); });
    });
    RegisterCommand(kSavedCommandsMenuItem, [](int, int) { ShowSavedCommandsDialog(); });
}

} // namespace linkterm
