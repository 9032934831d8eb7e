/*
 * Builds the real main dialog, compares it with a table of its controls, then works it with
 * simulated clicks and keys and reads the result back by control number. Most tests use the
 * fixture, which registers the shell's commands before it creates the dialog; the locale test
 * needs no dialog, and the program test lets RunMainDialog make its own. Questions to the user are
 * answered from a script and recorded, so no test waits for a person. The control table also
 * drives the glyph, enabled-state and overlap checks, so a control left out of it escapes those as
 * well.
 */
#include "shell_fixture.h"

#include "linkterm/areas/byte_area.h"
#include "linkterm/areas/send_byte_area.h"
#include "linkterm/shell/about_dialog.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dialog_font.h"
#include "linkterm/shell/text_encoding_choice.h"

#include "platform/settings_store.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <map>
#include <sys/stat.h>

using namespace linkterm;
using shelltest::ShellTest;

namespace {

// One row of the control table. The number is the key for the lookup helpers and, as decimal text,
// also the widget's object name.
struct ExpectedControl {
    int id;
    // Compared with the exact name in the meta-object, so a subclass with its own Q_OBJECT does
    // not pass as its base class.
    const char* kind; // Qt class the control is
    // UTF-8 text that GetControlText must return at start. For a drop-down list that is the
    // selected entry, such as "115200" for 1015.
    const char* caption;
};

// Every control of dialog 101 with its kind and caption or initial text.
const ExpectedControl kControls[] = {
    {1151, "QGroupBox", "串口调试设置"},
    {1161, "QLabel", "串口号"},
    {1159, "QLabel", "数据位"},
    {1160, "QLabel", "停止位"},
    {1157, "QLabel", "波特率"},
    {1158, "QLabel", "校验位"},
    {1007, "QComboBox", ""},
    {1014, "QComboBox", "8 bit"},
    {1005, "QComboBox", "1 bit"},
    {1015, "QComboBox", "115200"},
    {1016, "QComboBox", "NONE"},
    {1008, "QPushButton", "扫描"},
    {1009, "QPushButton", "打开"},
    {1152, "QGroupBox", "网络调试设置"},
    {1162, "QLabel", "适配器"},
    {1163, "QLabel", "协议类型"},
    {1164, "QLabel", "本地端口"},
    {1165, "QLabel", "目标IP"},
    {1166, "QLabel", "目标端口"},
    {1121, "QComboBox", ""},
    {1017, "QComboBox", "TCP Server"},
    {1125, "QLineEdit", "8800"},
    {1012, "QLineEdit", "8800"},
    {1013, "linkterm::IpAddressEdit", "192.168.111.111"},
    {1193, "QCheckBox", ""},
    {1127, "QPushButton", "刷新"},
    {1010, "QPushButton", "创建"},
    {1175, "QGroupBox", ""},
    {1146, "QLabel", "串口接收区"},
    {1011, "linkterm::ByteArea", ""},
    {1056, "QCheckBox", "16进制"},
    {1147, "QCheckBox", "保存至文件"},
    {1057, "QCheckBox", "停止显示"},
    {1039, "QPushButton", "清空显示"},
    {1176, "QGroupBox", ""},
    {1149, "QLabel", "网络接收区"},
    {1018, "linkterm::ByteArea", ""},
    {1060, "QCheckBox", "16进制"},
    {1145, "QCheckBox", "保存至文件"},
    {1061, "QCheckBox", "停止显示"},
    {1043, "QPushButton", "清空显示"},
    {1177, "QGroupBox", ""},
    {1148, "QLabel", "串口发送区"},
    {1006, "linkterm::SendByteArea", ""},
    {1065, "QCheckBox", "16进制"},
    {1138, "QCheckBox", "发送文件"},
    {1139, "QCheckBox", "发送新行"},
    {1067, "QCheckBox", "循环发送"},
    {1051, "QLineEdit", "500"},
    {1153, "QLabel", "间隔"},
    {1154, "QLabel", "ms"},
    {1036, "QPushButton", "清空显示"},
    {1023, "QPushButton", "发送"},
    {1155, "QLabel", "发送:"},
    {1077, "QLabel", "0"},
    {1156, "QLabel", "接收:"},
    {1074, "QLabel", "0"},
    {1071, "QPushButton", "清除"},
    {1178, "QGroupBox", ""},
    {1150, "QLabel", "网络发送区"},
    {1019, "linkterm::SendByteArea", ""},
    {1052, "QCheckBox", "16进制"},
    {1041, "QCheckBox", "发送文件"},
    {1120, "QCheckBox", "发送新行"},
    {1053, "QCheckBox", "循环发送"},
    {1069, "QLineEdit", "500"},
    {1169, "QLabel", "间隔"},
    {1170, "QLabel", "ms"},
    {1068, "QPushButton", "清空显示"},
    {1024, "QPushButton", "发送"},
    {1167, "QLabel", "发送:"},
    {1076, "QLabel", "0"},
    {1168, "QLabel", "接收:"},
    {1075, "QLabel", "0"},
    {1070, "QPushButton", "清除"},
    {1174, "QLabel", "串口状态：未打开"},
    {1143, "QLabel", ""},
    {1173, "QLabel", "网络状态：未连接"},
    {1180, "QRadioButton", "Ping设备"},
    {1191, "QLabel", ""},
};

// Records every (number, code) that reaches the numbers it is registered for.
struct CommandRecorder {
    std::vector<std::pair<int, int>> calls;
    // Registering replaces the handler a number had, so the real command no longer runs while the
    // recorder listens. The handlers hold a pointer to this recorder, so no command may arrive
    // after it is gone.
    void listen(std::initializer_list<int> ids) {
        for (int id : ids)
            RegisterCommand(id, [this](int i, int code) { calls.emplace_back(i, code); });
    }
};

// Snapshot of the enabled state of all controls in the table, keyed by number. Two snapshots have
// the same keys and can be compared entry by entry or as a whole.
std::map<int, bool> enabledStates() {
    std::map<int, bool> out;
    for (const auto& row : kControls)
        out[row.id] = IsControlEnabled(row.id);
    return out;
}

} // namespace

TEST_F(ShellTest, EveryControlExistsWithItsNumberKindAndCaption) {
    // Guards the table itself: a row dropped by mistake would otherwise only make the other tests
    // check less.
    EXPECT_EQ(std::size(kControls), 80u);
    EXPECT_EQ(dialog->windowTitle(), "串口与TCP/UDP调试");
    EXPECT_EQ(dialog->objectName(), "101");
    for (const auto& row : kControls) {
        SCOPED_TRACE(row.id);
        QWidget* w = Control(row.id);
        // Stops the test here on a missing control, since the lines below use the pointer.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(dialog->findChild<QWidget*>(QString::number(row.id)), w);
        EXPECT_STREQ(w->metaObject()->className(), row.kind);
        EXPECT_EQ(GetControlText(row.id), QString::fromUtf8(row.caption));
        // Also asked of controls without a caption, such as the check box 1193, which a screen
        // reader could not name otherwise.
        EXPECT_FALSE(w->accessibleName().isEmpty());
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(Control(4242), nullptr);
    // The picture shows bitmap 114 at its own size.
    const auto* logo = static_cast<QLabel*>(Control(1191));
    EXPECT_EQ(logo->pixmap().size(), QSize(56, 30));
    EXPECT_EQ(logo->size(), QSize(56, 30));
    EXPECT_FALSE(dialog->windowIcon().isNull());
}

// A drop-down list names only its entry ("COM1"): its label is linked to it, so that a screen
// reader says "串口号 COM1".
TEST_F(ShellTest, EverySettingIsLabelledByTheLabelBeforeIt) {
    const std::pair<int, const char*> labelled[] = {
        {1007, "串口号"}, {1014, "数据位"},   {1005, "停止位"},   {1015, "波特率"},
        {1016, "校验位"}, {1121, "适配器"},   {1017, "协议类型"}, {1125, "本地端口"},
        {1013, "目标IP"}, {1012, "目标端口"},
    };
    for (const auto& [id, label] : labelled) {
        SCOPED_TRACE(id);
        // The relation is read through the accessibility interface, the way a screen reader gets
        // it, and not from the label's buddy.
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Control(id));
        ASSERT_NE(control, nullptr);
        const auto relations = control->relations(QAccessible::Label);
        // Exactly one label: with none the setting is read without its name, with two it is read
        // with both.
        ASSERT_EQ(relations.size(), 1);
        EXPECT_EQ(relations[0].first->text(QAccessible::Name), QString::fromUtf8(label));
    }
}

TEST_F(ShellTest, ListsHoldTheirEntriesInOrderWithTheirDefaults) {
    const struct {
        int id;
        QStringList entries;
        int selected;
    } lists[] = {
        {1015,
         {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600",
          "115200", "128000", "256000"},
         11},
        {1014, {"5 bit", "6 bit", "7 bit", "8 bit"}, 3},
        {1016, {"NONE", "ODD", "EVEN", "MARK", "SPACE"}, 0},
        {1005, {"1 bit", "1.5 bit", "2 bit"}, 0},
        {1017, {"UDP", "TCP Server", "TCP Client"}, 1},
    };
    // The order of the entries matters because the selection is an index: 11 in list 1015 is
    // "115200" only while the eleven rates before it stay in place.
    for (const auto& l : lists) {
        SCOPED_TRACE(l.id);
        auto* c = qobject_cast<QComboBox*>(Control(l.id));
        ASSERT_NE(c, nullptr);
        QStringList got;
        for (int i = 0; i < c->count(); ++i)
            got << c->itemText(i);
        EXPECT_EQ(got, l.entries);
        EXPECT_EQ(GetListSelection(l.id), l.selected);
    }
}

TEST_F(ShellTest, MenuHoldsExitPingAndAbout) {
    auto* bar = dialog->findChild<QMenuBar*>("105");
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    // The actions come in the order they are shown, so this checks the order of the menus too.
    for (QAction* a : bar->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"文件", "工具", "帮助"}));
    const struct {
        const char* id;
        const char* text;
    } items[] = {{"8", "退出"}, {"40008", "Ping设备"}, {"40006", "关于"}};
    for (const auto& item : items) {
        // The search goes through all descendants, so an item is found by its number whichever
        // menu holds it.
        auto* a = dialog->findChild<QAction*>(item.id);
        ASSERT_NE(a, nullptr) << item.id;
        EXPECT_EQ(a->text(), item.text);
    }
}

TEST_F(ShellTest, ChineseCaptionsAreDrawnFromAFaceThatHoldsTheirGlyphs) {
    // The resolved face, used only in the failure message. The check itself uses each control's
    // own font, which may differ from the dialog's.
    const QFontInfo face(dialog->font());
    EXPECT_EQ(dialog->font().pointSize(), 10);
    for (const auto& row : kControls) {
        const QString caption = QString::fromUtf8(row.caption);
        const QFontMetrics fm(Control(row.id)->font());
        for (const QChar ch : caption)
            EXPECT_TRUE(fm.inFont(ch))
                << row.id << " has no glyph for U+" << std::hex << int(ch.unicode()) << " in "
                << face.family().toStdString();
    }
}

TEST_F(ShellTest, StartsAtTheTemplateSizeResizableAndMaximisable) {
    // The template size is in dialog units, 547 by 373, and becomes pixels through the metrics of
    // the 10 point font. The expected size is computed and not written down because it changes
    // with the font.
    const QSize client = TemplateUnitsToPixels(DialogFont(10), 547, 373);
    EXPECT_EQ(ClientArea(dialog.get())->size(), client);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The start size must not also be the minimum, or the window could grow but never shrink.
    EXPECT_LT(dialog->minimumWidth(), client.width());
    const DialogScale s = CurrentDialogScale();
    // The scale is pixels per dialog unit, separate for each axis: a client area 1094 pixels wide
    // would give 2.0 for x.
    EXPECT_FLOAT_EQ(s.x, client.width() / 547.0f);
    EXPECT_FLOAT_EQ(s.y, client.height() / 373.0f);
}

TEST_F(ShellTest, EveryUserActionArrivesAsNumberAndCode) {
    // Listening also takes 8 and 40006 away from the shell's handlers. Without that, triggering
    // them would ask to exit and open the modal About dialog in the middle of the test.
    CommandRecorder rec;
    rec.listen({1008, 1147, 1180, 1017, 1125, 8, 40006, 40008});

    QTest::mouseClick(static_cast<QAbstractButton*>(Control(1008)), Qt::LeftButton);
    QTest::mouseClick(static_cast<QAbstractButton*>(Control(1147)), Qt::LeftButton);
    QTest::mouseClick(static_cast<QAbstractButton*>(Control(1180)), Qt::LeftButton);
    // Menu items have no notification of their own; they arrive with the same code as a button
    // click.
    for (const char* item : {"8", "40006", "40008"})
        dialog->findChild<QAction*>(item)->trigger();
    auto* protocol = qobject_cast<QComboBox*>(Control(1017));
    protocol->setFocus();
    QTest::keyClick(protocol, Qt::Key_Down); // the user picks "TCP Client"
    // One digit is one change of the text and so exactly one kEnChange.
    QTest::keyClick(static_cast<QWidget*>(Control(1125)), Qt::Key_1);

    const std::vector<std::pair<int, int>> expected = {
        {1008, kBnClicked},  {1147, kBnClicked},  {1180, kBnClicked},    {8, kBnClicked},
        {40006, kBnClicked}, {40008, kBnClicked}, {1017, kCbnSelChange}, {1125, kEnChange},
    };
    EXPECT_EQ(rec.calls, expected);

    // Picking the entry that is already selected, or a change by the program, reports nothing.
    rec.calls.clear();
    // Qt emits activated also when the user picks the current entry again, so the dialog has to
    // compare with the last selection it knows. The second emit below follows a change by the
    // program from 2 to 0: had the known selection stayed at 2, it would be reported as a change.
    emit protocol->activated(protocol->currentIndex());
    SetListSelection(1017, 0);
    QApplication::processEvents();
    emit protocol->activated(protocol->currentIndex());
    SetControlChecked(1147, false);
    EXPECT_TRUE(rec.calls.empty());
}

// "工具" > "文字编码" holds two exclusive, checkable items; the choice reaches all four areas
// and is there again after a restart of the dialog.
TEST_F(ShellTest, TheTextEncodingIsChosenInTheToolsMenuAndSurvivesARestart) {
    // Looks the item up in the current dialog on each call. The loop below must use this and not
    // the two pointers taken from it, because those items die with the first dialog.
    const auto item = [this](int id) { return dialog->findChild<QAction*>(QString::number(id)); };
    QAction* utf8 = item(kUtf8MenuItem);
    QAction* gb18030 = item(kGb18030MenuItem);
    ASSERT_TRUE(utf8 && gb18030);
    EXPECT_EQ(utf8->text(), "UTF-8");
    EXPECT_EQ(gb18030->text(), "GB18030");
    const auto* submenu = qobject_cast<QMenu*>(gb18030->parent());
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->title(), "文字编码");
    const auto* tools = qobject_cast<QMenu*>(submenu->parent());
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->title(), "工具");
    EXPECT_TRUE(utf8->isCheckable() && gb18030->isCheckable());
    // One of the two is checked from the start; which one depends on the settings and the locale,
    // so only the difference is tested.
    EXPECT_NE(utf8->isChecked(), gb18030->isChecked());

    // True only when both receive areas and both send areas use the encoding. The two kinds are
    // different classes, hence the two loops.
    const auto areasUse = [](TextEncoding encoding) {
        for (int id : {1011, 1018})
            if (dynamic_cast<ByteArea*>(Control(id))->encoding() != encoding)
                return false;
        for (int id : {1006, 1019})
            if (dynamic_cast<SendByteArea*>(Control(id))->encoding() != encoding)
                return false;
        return true;
    };
    // Both encodings are tried, so whichever one the dialog started with, at least one pass makes
    // a real change.
    for (const auto& [id, encoding] : {std::pair{kGb18030MenuItem, TextEncoding::Gb18030},
                                       std::pair{kUtf8MenuItem, TextEncoding::Utf8}}) {
        SCOPED_TRACE(id);
        item(id)->trigger();
        EXPECT_TRUE(item(id)->isChecked());
        EXPECT_FALSE(item(id == kUtf8MenuItem ? kGb18030MenuItem : kUtf8MenuItem)->isChecked());
        EXPECT_TRUE(areasUse(encoding));

        // The old dialog is destroyed before the new one is made, so the choice cannot be carried
        // over by a widget. The steps are those of the fixture's SetUp, without showing the
        // dialog.
        dialog.reset();
        ClearDispatch();
        RegisterShellCommands();
        dialog = CreateMainDialog();
        EXPECT_TRUE(item(id)->isChecked());
        EXPECT_TRUE(areasUse(encoding));
    }
}

TEST_F(ShellTest, AChoiceThatCannotBeKeptIsSaidAndTheTerminalStartsFromItsDefault) {
    // The test puts a FIFO in the place of the settings file. An earlier file must go first, since
    // mkfifo fails on a name that exists, and the folder has to be there.
    const QString ini = QDir(platform::settingsFolder()).filePath("linkterm.ini");
    QFile::remove(ini);
    QDir().mkpath(platform::settingsFolder());
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    // Emptied before the dialog is rebuilt, so the single box counted below covers start-up as
    // well as the choice: start-up must stay silent.
    boxes.clear();
    // Start-up reads no FIFO (it would wait there for ever), and the choice is not kept.
    dialog.reset();
    ClearDispatch();
    RegisterShellCommands();
    dialog = CreateMainDialog();
    dialog->findChild<QAction*>(QString::number(kGb18030MenuItem))->trigger();
    // The choice still takes effect in the running dialog; only keeping it fails.
    EXPECT_TRUE(dynamic_cast<ByteArea*>(Control(1011))->encoding() == TextEncoding::Gb18030);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_TRUE(boxes.texts()[0].startsWith("设置无法保存到 " + ini))
        << boxes.texts()[0].toStdString();
    // The FIFO was not replaced by a regular file behind the user's back.
    EXPECT_FALSE(QFileInfo(ini).isFile());
    QFile::remove(ini);
}

// With nothing remembered the terminal starts as the user's locale says, also when the
// locale's data is not installed on the machine (its name still says GBK).
TEST(TextEncodingChoice, WithNothingRememberedTheLocaleDecides) {
    QFile::remove(QDir(platform::settingsFolder()).filePath("linkterm.ini"));
    // Copied into a QByteArray because the string setlocale returns may be overwritten by its next
    // call.
    const QByteArray savedLocale = setlocale(LC_CTYPE, nullptr);
    // The value is null when the variable is not set, which is different from set but empty. The
    // end of the test uses this to choose between unsetting it and writing it back.
    const QByteArray savedAll = qgetenv("LC_ALL");
    // With the process itself in the "C" locale, a GBK answer can come only from the name in the
    // environment. LC_ALL is the variable to set because it outranks LC_CTYPE and LANG.
    setlocale(LC_CTYPE, "C");
    for (const auto& [name, encoding] :
         {std::pair{"zh_CN.GBK", TextEncoding::Gb18030},
          std::pair{"zh_CN.GB18030@x", TextEncoding::Gb18030},
          std::pair{"zh_CN.gb2312", TextEncoding::Gb18030},
          std::pair{"en_US.UTF-8", TextEncoding::Utf8}, std::pair{"C", TextEncoding::Utf8}}) {
        qputenv("LC_ALL", name);
        EXPECT_EQ(StartingTextEncoding(), encoding) << name;
    }
    // The saved choice and the locale now disagree, so the result shows which of them wins.
    platform::saveSetting("linkterm", "Terminal", "TextEncoding", "UTF-8");
    qputenv("LC_ALL", "zh_CN.GBK");
    EXPECT_EQ(StartingTextEncoding(), TextEncoding::Utf8); // what was chosen comes first
    if (savedAll.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", savedAll);
    setlocale(LC_CTYPE, savedLocale.constData());
}

TEST_F(ShellTest, EnterPressesTheFocusedButtonAndNothingElse) {
    CommandRecorder rec;
    // Besides the buttons that are pressed, this listens to buttons that are not. QDialog may pass
    // Enter on to a default button, and such a press would show up as an extra call.
    rec.listen({1008, 1009, 1127, 1010, 1023, 1024, 1039, 1147, 1125});
    const struct {
        int focused;
        Qt::Key key;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {1008, Qt::Key_Return, {{1008, kBnClicked}}},
        {1023, Qt::Key_Enter, {{1023, kBnClicked}}},
        // Enter in an edit or on a check box presses no button.
        {1125, Qt::Key_Return, {}},
        {1147, Qt::Key_Return, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        // Cleared per row, so that a call from one case is not counted in the next.
        rec.calls.clear();
        QWidget* w = Control(c.focused);
        w->setFocus();
        QTest::keyClick(w, c.key);
        // An edit's own typing notifications are not presses.
        std::erase_if(rec.calls, [](const auto& call) { return call.second == kEnChange; });
        EXPECT_EQ(rec.calls, c.expected);
    }
}

TEST_F(ShellTest, NumbersWithoutHandlerDoNothingAndALaterHandlerReplacesAnEarlierOne) {
    MainDialogProc(4242, kBnClicked); // no handler: nothing happens
    MainDialogProc(1009, kBnClicked); // its part is not connected here
    int first = 0, second = 0;
    RegisterCommand(1127, [&](int, int) { ++first; });
    // Only the second counter may move: registering a number again replaces its handler and does
    // not add another.
    RegisterCommand(1127, [&](int, int) { ++second; });
    MainDialogProc(1127, kBnClicked);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ShellTest, EscCloseBoxAndExitAskAndNoChangesNothing) {
    std::vector<int> closed;
    RegisterCloseStep([&] { closed.push_back(1); });
    // One answer for each way out tried below: the Esc key, the window's close and the menu item.
    boxes.script({platform::MsgAnswer::No, platform::MsgAnswer::No, platform::MsgAnswer::No});
    // Something the user would lose if the dialog were rebuilt or cleared on the way; it must
    // still be there at the end.
    SetControlText(1006, "31 32 ");

    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->close();
    dialog->findChild<QAction*>("8")->trigger();
    QApplication::processEvents();

    const auto shown = boxes.shown();
    // Three boxes for three attempts: no way out skips the question, and none asks it twice.
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, "确定要退出吗？");
        EXPECT_EQ(box.title, "提示");
        EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
        EXPECT_EQ(box.buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(box.owner, dialog.get());
    }
    EXPECT_TRUE(dialog->isVisible());
    // The close steps may run only after a Yes. Run earlier, they would close the connections of a
    // user who stays.
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(MainDialog(), dialog.get());
    EXPECT_EQ(GetControlText(1006), "31 32 ");
}

TEST_F(ShellTest, YesRunsTheCloseStepsInOrderAndEndsTheDialog) {
    std::vector<int> closed;
    RegisterCloseStep([&] { closed.push_back(1); }); // close the serial port
    RegisterCloseStep([&] { closed.push_back(2); }); // close the network endpoint
    boxes.script({platform::MsgAnswer::Yes});
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    // The steps run in the order they were registered, each of them once.
    EXPECT_EQ(closed, std::vector<int>({1, 2}));
    EXPECT_FALSE(dialog->isVisible());
    // The fixture still owns the dialog object, so its result can be read after it has ended.
    // MainDialog, in contrast, gives null from then on.
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_EQ(MainDialog(), nullptr);
}

TEST(ShellProgram, TheDialogEndsThroughTheConfirmationAndTheEntryReturnsZero) {
    ClearDispatch();
    RegisterShellCommands();
    platform::MessageBoxRecorder boxes;
    boxes.script({platform::MsgAnswer::No, platform::MsgAnswer::Yes});
    // Queued before RunMainDialog, which blocks in its event loop; the timer fires inside that
    // loop. Both commands run in one callback, so the second also shows that the No left the
    // dialog able to ask again.
    QTimer::singleShot(0, [] {
        MainDialogProc(8, kBnClicked); // No: the dialog goes on
        MainDialogProc(8, kBnClicked); // Yes: it ends
    });
    EXPECT_EQ(RunMainDialog(), 0);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(MainDialog(), nullptr);
    ClearDispatch();
}

TEST_F(ShellTest, StopDisplayDisablesAndEnablesExactlyItsThreeControls) {
    const struct {
        int box;
        std::set<int> controls;
    } cases[] = {{1057, {1056, 1039, 1147}}, {1061, {1060, 1043, 1145}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Taken before the click, so that the other controls are compared with their own earlier
        // state and not simply expected to be enabled.
        const auto before = enabledStates();
        QTest::mouseClick(static_cast<QAbstractButton*>(Control(c.box)), Qt::LeftButton);
        ASSERT_TRUE(IsControlChecked(c.box));
        const auto ticked = enabledStates();
        // For box 1057 the controls 1056, 1039 and 1147 must be disabled and the rest unchanged.
        // Clicking the box again has to bring back the whole first snapshot.
        for (const auto& [id, enabled] : before)
            EXPECT_EQ(ticked.at(id), c.controls.count(id) ? false : enabled) << id;
        QTest::mouseClick(static_cast<QAbstractButton*>(Control(c.box)), Qt::LeftButton);
        EXPECT_EQ(enabledStates(), before);
    }
}

TEST_F(ShellTest, RandomPortBoxShowsRandomAndDisablesTheLocalPort) {
    // A port other than the default, to show what clearing the box does: the field goes back to
    // 8800, not to the 9000 entered before.
    SetControlText(1125, "9000");
    auto* box = static_cast<QAbstractButton*>(Control(1193));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(GetControlText(1125), "随机");
    EXPECT_FALSE(IsControlEnabled(1125));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(GetControlText(1125), "8800");
    EXPECT_TRUE(IsControlEnabled(1125));
}

TEST_F(ShellTest, ClearButtonsEmptyTheirOwnAreaOnly) {
    const std::pair<int, int> buttons[] = {{1039, 1011}, {1043, 1018}, {1036, 1006}, {1068, 1019}};
    for (const auto& [button, area] : buttons) {
        SCOPED_TRACE(button);
        // All four areas are filled again before each press, since the round before emptied one of
        // them.
        for (const auto& [b, a] : buttons)
            SetControlText(a, "text");
        QTest::mouseClick(static_cast<QAbstractButton*>(Control(button)), Qt::LeftButton);
        for (const auto& [b, a] : buttons)
            EXPECT_EQ(GetControlText(a), a == area ? "" : "text") << a;
    }
}

TEST_F(ShellTest, RepeatSendBoxesCaptionTheirSendButton) {
    for (const auto& [box, send] : {std::pair{1067, 1023}, std::pair{1053, 1024}}) {
        SCOPED_TRACE(box);
        QTest::mouseClick(static_cast<QAbstractButton*>(Control(box)), Qt::LeftButton);
        EXPECT_EQ(GetControlText(send), "开始发送");
        QTest::mouseClick(static_cast<QAbstractButton*>(Control(box)), Qt::LeftButton);
        EXPECT_EQ(GetControlText(send), "发送");
    }
    // Checked once more after the network box was used, so that box 1053 cannot have changed the
    // serial button's caption.
    EXPECT_EQ(GetControlText(1023), "发送");
}

TEST_F(ShellTest, AtTheStartSizeNoControlOverlapsAnotherOrIsCut) {
    const QRect client = ClientArea(dialog.get())->rect();
    // What each control really covers. A text label shrinks to its text: one 200 pixels wide with
    // 60 pixels of text and no frame counts as 60. The picture keeps its full size, and group
    // boxes are left out because they surround other controls.
    std::vector<std::pair<int, QRect>> rects;
    for (const auto& row : kControls) {
        const QRect r = Control(row.id)->geometry();
        EXPECT_TRUE(client.contains(r)) << row.id << " is cut by the window's edge";
        // A static shows its text from its left edge; what it covers is that text.
        if (auto* label = qobject_cast<QLabel*>(Control(row.id)); label && label->pixmap().isNull())
            rects.emplace_back(
                row.id, QRect(r.topLeft(),
                              QSize(std::min(r.width(),
                                             label->fontMetrics().horizontalAdvance(label->text()) +
                                                 label->frameWidth() * 2),
                                    r.height())));
        else if (std::string_view(row.kind) != "QGroupBox")
            rects.emplace_back(row.id, r);
    }
    // Starting at i + 1 compares each pair once and no control with itself. The 74 controls that
    // are not group boxes make 2701 pairs.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].second.intersects(rects[j].second))
                << rects[i].first << " overlaps " << rects[j].first;
    // Captions fit their boxes.
    for (const auto& row : kControls)
        if (auto* button = qobject_cast<QPushButton*>(Control(row.id))) {
            // A push button needs 6 pixels beyond its caption, so a caption of 60 needs a width of
            // 66. Check boxes and radio buttons are held to their size hint, which includes the
            // indicator.
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 6)
                << row.id;
        } else if (auto* box = qobject_cast<QAbstractButton*>(Control(row.id))) {
            EXPECT_GE(box->width(), box->sizeHint().width()) << row.id;
        }
}

TEST_F(ShellTest, ResizeKeepsTheSettingsInTheCornersAndTheSevenToThreeSplit) {
    QWidget* client = ClientArea(dialog.get());
    const QRect serialSettings = Control(1151)->geometry();
    const QRect netSettings = Control(1152)->geometry();
    // QRect::right() is left + width - 1, so this gap is one pixel larger than what is seen. The
    // gap after resizing is taken the same way, so the difference cancels out.
    const int netRightGap = client->width() - netSettings.right();

    dialog->resize(1920, 1050); // maximised on a large screen
    QApplication::processEvents();
    EXPECT_EQ(Control(1151)->geometry(), serialSettings);
    const QRect net = Control(1152)->geometry();
    EXPECT_EQ(net.size(), netSettings.size());
    EXPECT_EQ(net.top(), netSettings.top());
    EXPECT_NEAR(client->width() - net.right(), netRightGap, 4) << "stays in the top-right corner";
    const QRect recv = Control(1011)->geometry(), send = Control(1006)->geometry();
    EXPECT_EQ(Control(1018)->width(), recv.width());
    EXPECT_GT(recv.width(), 900);
    // The receive area takes 7 of 10 parts of the two heights together: 700 above 300 gives 0.7.
    // The tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(double(recv.height()) / (recv.height() + send.height()), 0.7, 0.01);

    // Below the minimum the controls stop moving: the layout of 915 x 300 pixels.
    dialog->resize(500, 200);
    QApplication::processEvents();
    // The expected places come from the layout function itself, with the scale now in force. Only
    // the top left corners are compared.
    const auto minimum = ComputeDialogLayout(915, 300, CurrentDialogScale());
    for (const Placement& p : minimum) {
        const QRect g = Control(p.id)->geometry();
        EXPECT_EQ(g.topLeft(), QPoint(p.rect.x, p.rect.y)) << p.id;
    }
}

TEST_F(ShellTest, AboutOpensModallyAndClosesWithOk) {
    QString title, texts;
    bool hadOk = false;
    // Queued first, because the call that opens About returns only when it is closed. The lambda
    // runs inside the modal loop and leaves its findings in the outer variables, to be checked
    // afterwards.
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        title = about->windowTitle();
        for (auto* l : about->findChildren<QLabel*>())
            texts += l->text() + "|";
        auto* ok = about->findChild<QAbstractButton*>("1183");
        hadOk = ok && ok->text() == "确定";
        // The dialog is closed either way. If it stayed open because the button was not found, the
        // test would hang instead of failing.
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            about->close();
    });
    MainDialogProc(kAboutMenuItem, kBnClicked); // returns when the dialog is closed
    EXPECT_EQ(title, "关于");
    EXPECT_TRUE(hadOk);
    EXPECT_TRUE(texts.contains("example.com")) << texts.toStdString();
    EXPECT_TRUE(dialog->isVisible());

    // Esc ends it with 2 as well.
    QTimer::singleShot(0,
                       [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    // Called directly here because MainDialogProc gives no result back.
    EXPECT_EQ(RunAboutDialog(dialog.get()), 2);
    EXPECT_TRUE(boxes.shown().empty()) << "Esc in About must not ask to exit";
}
