// The main window's controls: every control with its window name, caption, list content,
// tooltip, font and place. Places and sizes are the window description's twips.

#include "thermocfg/module/lists.h"
#include "thermocfg/ui/caption_frame.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/io_indicator.h"
#include "thermocfg/ui/list_items.h"
#include "thermocfg/ui/list_rows.h"
#include "thermocfg/ui/port_list_box.h"
#include "thermocfg/ui/program_identity.h"
#include "thermocfg/ui/song_font.h"
#include "thermocfg/ui/twips.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace thermocfg {

namespace {

constexpr double kFramePt = 10.5;
constexpr double kControlPt = 9;
constexpr int kButtonHeight = 375;
constexpr int kListHeight = 330;
constexpr int kTextHeight = 330;
constexpr int kSetAllWidth = 1095;
constexpr int kSetAllHeight = 285;

// Window name as object name and accessible name; what it is for as the description.
template <typename W> W* Named(W* widget, const QString& name, const QString& description = {}) {
    widget->setObjectName(name);
    widget->setAccessibleName(name);
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
    return widget;
}

CaptionFrame* MakeFrame(QWidget* parent, const QString& name, const QString& caption,
                        bool highlighted, QRect place) {
    auto* frame = Named(new CaptionFrame(caption, highlighted, parent), name, caption);
    frame->setFont(SongFont(kFramePt));
    frame->setGeometry(place);
    return frame;
}

QLineEdit* MakeText(QWidget* parent, const QString& name, QRect place, const QString& text = {}) {
    auto* edit = Named(new QLineEdit(text, parent), name);
    edit->setFont(SongFont(kControlPt));
    edit->setAlignment(Qt::AlignCenter);
    edit->setGeometry(place);
    return edit;
}

// description: what the list chooses, read by assistive technologies with the entry (the
// lists have no label of their own; their frame's caption says it).
template <typename List = QComboBox>
List* MakeList(QWidget* parent, const QString& name, QRect place, const QStringList& items,
               const QString& description = {}) {
    auto* list = Named(new List(parent), name, description);
    list->setFont(SongFont(kControlPt));
    list->addItems(items);
    list->setCurrentIndex(-1);
    list->setGeometry(place);
    return list;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, QRect place,
                        double pointSize = kControlPt, const QString& description = {}) {
    auto* button = Named(new QPushButton(caption, parent), name,
                         description.isEmpty() ? caption : description);
    button->setFont(SongFont(pointSize));
    button->setGeometry(place);
    return button;
}

} // namespace

void frmMain::BuildControls() {
    setFont(SongFont(14.25));

    Label5 = Named(new QLabel(QStringLiteral("TQ4802 调试软件"), this), QStringLiteral("Label5"));
    Label5->setGeometry(TwipsRect(225, 120, 9120, 615));
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setFont(SongFont(27.75, true));
    {
        QPalette palette = Label5->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
        Label5->setPalette(palette);
    }

    // Port section.
    Frame1 = MakeFrame(this, QStringLiteral("Frame1"), QStringLiteral("通迅口"), false,
                       TwipsRect(240, 840, 3810, 1095));
    auto* portList =
        MakeList<PortListBox>(Frame1, QStringLiteral("ComboPort"), TwipsRect(120, 240, 975, 300),
                              {}, QStringLiteral("通迅口 串口"));
    portList->aboutToDropDown = [this] { RefreshPortList(); };
    ComboPort = portList;
    Combt = MakeList(Frame1, QStringLiteral("Combt"), TwipsRect(1200, 240, 1215, kListHeight),
                     CombtItems(), QStringLiteral("通迅口 波特率"));
    Combt->setToolTip(QStringLiteral("不支持43000"));
    StopBit = MakeList(Frame1, QStringLiteral("StopBit"), TwipsRect(2520, 240, 1215, kListHeight),
                       PcStopBitItems(), QStringLiteral("通迅口 停止位"));
    StopBit->setToolTip(QStringLiteral("PC端停止位不支持1.5位"));
    Parity = MakeList(Frame1, QStringLiteral("Parity"), TwipsRect(2520, 600, 1215, kListHeight),
                      PcParityItems(), QStringLiteral("通迅口 校验"));
    Parity->setToolTip(QStringLiteral("校验"));
    cmdClosePort =
        MakeButton(Frame1, QStringLiteral("cmdClosePort"), QStringLiteral("关闭"),
                   TwipsRect(480, 600, 555, 345), kControlPt, QStringLiteral("关闭串口"));
    cmdOpenPort =
        MakeButton(Frame1, QStringLiteral("cmdOpenPort"), QStringLiteral("打开"),
                   TwipsRect(1440, 585, 585, 345), kControlPt, QStringLiteral("打开串口"));

    Command1 = MakeButton(this, QStringLiteral("Command1"), QStringLiteral("自动查找"),
                          TwipsRect(4200, 225, 1335, 735));
    Command1->setToolTip(QStringLiteral("请先关闭串口"));
    Command1->setVisible(false);

    // Station and channel.
    auto* Frame15 = MakeFrame(this, QStringLiteral("Frame15"), QStringLiteral("站地址"), false,
                              TwipsRect(4200, 1080, 975, 810));
    Slaveaddr = MakeText(Frame15, QStringLiteral("Slaveaddr"),
                         TwipsRect(105, 315, 735, kTextHeight), QStringLiteral("0"));
    Slaveaddr->setToolTip(QStringLiteral("需要配置的设备的站地址，广播请用0"));
    auto* Frame10 = MakeFrame(this, QStringLiteral("Frame10"), QStringLiteral("通道选择"), true,
                              TwipsRect(5280, 1080, 1215, 810));
    CHx = MakeList(Frame10, QStringLiteral("CHx"), TwipsRect(120, 360, 975, kListHeight),
                   ChannelItems(), QStringLiteral("通道选择"));
    CHx->setToolTip(QStringLiteral("传感器与模拟量共用通道选择"));

    auto button = [this](QWidget* parent, Command command, const QString& name,
                         const QString& caption, int x, int y, int width, const QString& frame) {
        auto* b = MakeButton(parent, name, caption, TwipsRect(x, y, width, kButtonHeight),
                             kControlPt, frame + QLatin1Char(' ') + caption);
        commandButtons_[command] = b;
        return b;
    };
    auto setAll = [this](QWidget* parent, Command command, const QString& name, int x, int y,
                         const QString& frame) {
        auto* b = MakeButton(parent, name, QStringLiteral("set all CH"),
                             TwipsRect(x, y, kSetAllWidth, kSetAllHeight), kControlPt,
                             frame + QStringLiteral(" set all CH"));
        commandButtons_[command] = b;
        return b;
    };
    const QString read = QStringLiteral("读取");
    const QString write = QStringLiteral("设置");

    // Left column: live values.
    const QString t3 = QStringLiteral("实时温度(℃)");
    auto* Frame3 =
        MakeFrame(this, QStringLiteral("Frame3"), t3, true, TwipsRect(240, 2025, 2655, 900));
    CH1 = MakeText(Frame3, QStringLiteral("CH1"), TwipsRect(120, 315, 1455, kTextHeight));
    button(Frame3, Command::Command8, QStringLiteral("Command8"), read, 1680, 315, 840, t3);

    const QString t9 = QStringLiteral("电阻值");
    auto* Frame9 =
        MakeFrame(this, QStringLiteral("Frame9"), t9, true, TwipsRect(240, 3120, 2655, 810));
    resistance =
        MakeText(Frame9, QStringLiteral("resistance"), TwipsRect(105, 315, 1455, kTextHeight));
    button(Frame9, Command::Command11, QStringLiteral("Command11"), read, 1680, 315, 855, t9);

    const QString t6 = QStringLiteral("模块温度");
    auto* Frame6 =
        MakeFrame(this, QStringLiteral("Frame6"), t6, false, TwipsRect(240, 4200, 2655, 855));
    NtcTemp = MakeText(Frame6, QStringLiteral("NtcTemp"), TwipsRect(120, 360, 1455, kTextHeight));
    NtcTemp->setToolTip(QStringLiteral("QZ11P无此功能"));
    button(Frame6, Command::Command25, QStringLiteral("Command25"), read, 1680, 360, 855, t6);

    const QString t11 = QStringLiteral("ID");
    auto* Frame11 =
        MakeFrame(this, QStringLiteral("Frame11"), t11, false, TwipsRect(240, 5280, 2655, 810));
    random_ID =
        MakeText(Frame11, QStringLiteral("random_ID"), TwipsRect(105, 315, 1455, kTextHeight));
    random_ID->setToolTip(QStringLiteral("随机ID，会重复"));
    button(Frame11, Command::Command58, QStringLiteral("Command58"), read, 1680, 315, 855, t11);

    const QString t13 = QStringLiteral("IO输入");
    auto* Frame13 =
        MakeFrame(this, QStringLiteral("Frame13"), t13, false, TwipsRect(240, 6240, 3015, 855));
    button(Frame13, Command::Command18, QStringLiteral("Command18"), read, 120, 360, 855, t13);
    const int across[4] = {1080, 1560, 2040, 2520};
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("IOIN%1").arg(i + 1);
        IOIN[static_cast<std::size_t>(i)] =
            Named(new IoIndicator(QStringLiteral("数字量输入 %1").arg(i + 1), Frame13), name);
        IOIN[static_cast<std::size_t>(i)]->setGeometry(TwipsRect(across[i], 360, 375, 375));
    }

    // Middle column: channel settings and the station address.
    const QString t2 = QStringLiteral("偏移值设置");
    auto* Frame2 =
        MakeFrame(this, QStringLiteral("Frame2"), t2, true, TwipsRect(3240, 2040, 2895, 900));
    Frame2->setToolTip(QStringLiteral("(-12.8-12.7)"));
    button(Frame2, Command::Command3, QStringLiteral("Command3"), write, 120, 360, 855, t2);
    just1 = MakeText(Frame2, QStringLiteral("just1"), TwipsRect(1080, 360, 855, kTextHeight),
                     QStringLiteral("0"));
    just1->setToolTip(QStringLiteral("设置范围为(-12.8~12.7)"));
    button(Frame2, Command::Command2, QStringLiteral("Command2"), read, 2040, 360, 735, t2);

    const QString t8 = QStringLiteral("K值设置");
    auto* Frame8 =
        MakeFrame(this, QStringLiteral("Frame8"), t8, true, TwipsRect(3240, 3120, 2895, 855));
    button(Frame8, Command::Command10, QStringLiteral("Command10"), write, 75, 360, 735, t8);
    Array_Rp = MakeText(Frame8, QStringLiteral("Array_Rp"), TwipsRect(960, 360, 975, kTextHeight));
    Array_Rp->setToolTip(QStringLiteral("1-65535"));
    button(Frame8, Command::Command9, QStringLiteral("Command9"), read, 2040, 360, 735, t8);
    setAll(Frame8, Command::Command13, QStringLiteral("Command13"), 1680, 0, t8);

    const QString tB = QStringLiteral("B值设置");
    auto* B_setmain =
        MakeFrame(this, QStringLiteral("B_setmain"), tB, true, TwipsRect(3240, 4200, 2895, 855));
    button(B_setmain, Command::B_set, QStringLiteral("B_set"), write, 75, 360, 735, tB);
    Array_Bx =
        MakeText(B_setmain, QStringLiteral("Array_Bx"), TwipsRect(960, 360, 975, kTextHeight));
    Array_Bx->setToolTip(QStringLiteral("1-65535"));
    button(B_setmain, Command::B_read, QStringLiteral("B_read"), read, 2040, 360, 735, tB);
    setAll(B_setmain, Command::Command14, QStringLiteral("Command14"), 1680, 0, tB);

    const QString t5 = QStringLiteral("站地址设置");
    auto* Frame5 =
        MakeFrame(this, QStringLiteral("Frame5"), t5, false, TwipsRect(3240, 5280, 2910, 855));
    button(Frame5, Command::Command21, QStringLiteral("Command21"), write, 75, 360, 855, t5);
    fhGPRSaddr =
        MakeText(Frame5, QStringLiteral("fhGPRSaddr"), TwipsRect(1035, 360, 855, kTextHeight));
    button(Frame5, Command::Command20, QStringLiteral("Command20"), read, 1935, 360, 855, t5);

    // Right column: sensor type and the module's own line settings.
    const QString t4 = QStringLiteral("传感器类型设置");
    auto* Frame4 =
        MakeFrame(this, QStringLiteral("Frame4"), t4, true, TwipsRect(6480, 2040, 3135, 915));
    button(Frame4, Command::Command26, QStringLiteral("Command26"), write, 135, 360, 735, t4);
    Array_type_CH1 = MakeList(Frame4, QStringLiteral("Array_type_CH1"),
                              TwipsRect(990, 360, 1215, kListHeight), SensorTypeItems(), t4);
    Array_type_CH1->setEditable(true);
    Array_type_CH1->setInsertPolicy(QComboBox::NoInsert);
    DropDownLikeTheOtherLists(Array_type_CH1);
    Array_type_CH1->setCurrentIndex(-1);
    Array_type_CH1->setEditText(kSensorTypePrompt);
    button(Frame4, Command::Command27, QStringLiteral("Command27"), read, 2295, 360, 750, t4);

    const QString t7 = QStringLiteral("波特率");
    auto* Frame7 =
        MakeFrame(this, QStringLiteral("Frame7"), t7, false, TwipsRect(6480, 3120, 3135, 855));
    button(Frame7, Command::Command6, QStringLiteral("Command6"), write, 120, 360, 735, t7);
    bt = MakeList(Frame7, QStringLiteral("bt"), TwipsRect(960, 360, 1215, kListHeight),
                  ModuleBaudItems(), t7);
    bt->setToolTip(QStringLiteral("PC端不支持43000"));
    button(Frame7, Command::Command7, QStringLiteral("Command7"), read, 2280, 360, 735, t7);

    const QString t24 = QStringLiteral("停止位");
    auto* Frame24 =
        MakeFrame(this, QStringLiteral("Frame24"), t24, false, TwipsRect(6480, 4200, 3135, 855));
    button(Frame24, Command::Command64, QStringLiteral("Command64"), write, 120, 360, 735, t24);
    usart_stop = MakeList(Frame24, QStringLiteral("usart_stop"),
                          TwipsRect(960, 360, 1215, kListHeight), StopBitItems(), t24);
    usart_stop->setToolTip(QStringLiteral("PC端不支持1.5，可使用2.0停止位测试"));
    button(Frame24, Command::Command65, QStringLiteral("Command65"), read, 2280, 360, 735, t24);

    const QString t23 = QStringLiteral("校验");
    auto* Frame23 =
        MakeFrame(this, QStringLiteral("Frame23"), t23, false, TwipsRect(6480, 5280, 3135, 795));
    button(Frame23, Command::Command60, QStringLiteral("Command60"), write, 120, 240, 735, t23);
    usart_PS = MakeList(Frame23, QStringLiteral("usart_PS"), TwipsRect(960, 240, 1215, kListHeight),
                        ParityItems(), t23);
    button(Frame23, Command::Command57, QStringLiteral("Command57"), read, 2280, 240, 735, t23);

    const QString t12 = QStringLiteral("通道使能");
    auto* Frame12 =
        MakeFrame(this, QStringLiteral("Frame12"), t12, true, TwipsRect(6480, 6240, 3135, 915));
    button(Frame12, Command::Command16, QStringLiteral("Command16"), write, 120, 360, 735, t12);
    CH_EN = MakeList(Frame12, QStringLiteral("CH_EN"), TwipsRect(960, 360, 1215, kListHeight),
                     ChannelEnableItems(), t12);
    button(Frame12, Command::Command15, QStringLiteral("Command15"), read, 2280, 360, 735, t12);
    setAll(Frame12, Command::Command17, QStringLiteral("Command17"), 1920, 0, t12);

    // Outside the frames.
    auto* Command83 = MakeButton(this, QStringLiteral("Command83"), QStringLiteral("复位通信参数"),
                                 TwipsRect(6600, 1200, 1335, 495), 9);
    Command83->setToolTip(QStringLiteral(
        "在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1"));
    commandButtons_[Command::Command83] = Command83;
    commandButtons_[Command::Command59] =
        MakeButton(this, QStringLiteral("Command59"), QStringLiteral("重启模块"),
                   TwipsRect(8040, 1080, 1335, 615));
    // On the title line of Frame4, above the frame.
    auto* Command12 = setAll(this, Command::Command12, QStringLiteral("Command12"), 8400, 2040, t4);
    Command12->raise();

    // Monitor. Its top edge sits just below the CLR button, which would otherwise cover the
    // monitor's scroll-up arrow; its bottom edge is where the layout puts it.
    txtMonitor =
        Named(new QPlainTextEdit(this), QStringLiteral("txtMonitor"), QStringLiteral("通讯监视"));
    txtMonitor->setGeometry(TwipsRect(225, 7530, 9330, 7320 + 1605 - 7530));
    txtMonitor->setFont(SongFont(9));
    txtMonitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMonitor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // As in any text box of this window style, Tab and Shift+Tab move the focus on.
    txtMonitor->setTabChangesFocus(true);
    txtMonitor->setPlainText(QStringLiteral("本软件不支持43000波特率\r\n"));
    Command23 =
        MakeButton(this, QStringLiteral("Command23"), QStringLiteral("CLR"),
                   TwipsRect(8400, 7200, 825, 330), kControlPt, QStringLiteral("清除通讯监视"));

    timerPCComm = new QTimer(this);
    timerPCComm->setObjectName(QStringLiteral("timerPCComm"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
}

void frmMain::PlaceWindow() {
    setWindowTitle(MainWindowCaption());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Px(9765), Px(9075));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace thermocfg
