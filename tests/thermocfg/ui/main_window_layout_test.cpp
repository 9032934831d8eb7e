// The main window as the user sees it: every control by its window name, in its place, with its
// caption, list items, tooltip, font and colour; nothing overlapping, no caption cut.

#include "platform/message_box.h"
#include "tests/thermocfg/ui/support/allowed_ports_library.h"
#include "thermocfg/ui/caption_frame.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/io_indicator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using thermocfg::frmMain;

namespace {

// Builds the real main window, with no serial port allowed, and measures it against tables of
// places, captions and list items. Place rows are in twips relative to the named parent; Px turns
// them into pixels, and Get finds the widget by its object name. Most checks run on the loaded
// window without showing it, so they ask for visibility relative to the window. The tests of
// caption ink, focus and drop-down lists show it first, because they depend on painting,
// activation or a laid-out popup.
struct Place {
    const char* name;
    const char* parent; // the frame it sits in, or "frmMain"
    int x, y, w, h;     // twips
};

// The window description: every control and frame, in twips relative to its parent.
const Place kPlaces[] = {
    {"Label5", "frmMain", 225, 120, 9120, 615},
    {"Frame1", "frmMain", 240, 840, 3810, 1095},
    {"ComboPort", "Frame1", 120, 240, 975, 300},
    {"Combt", "Frame1", 1200, 240, 1215, 330},
    {"StopBit", "Frame1", 2520, 240, 1215, 330},
    {"Parity", "Frame1", 2520, 600, 1215, 330},
    {"cmdClosePort", "Frame1", 480, 600, 555, 345},
    {"cmdOpenPort", "Frame1", 1440, 585, 585, 345},
    {"Command1", "frmMain", 4200, 225, 1335, 735},
    {"Command23", "frmMain", 8400, 7200, 825, 330},
    {"Frame3", "frmMain", 240, 2025, 2655, 900},
    {"CH1", "Frame3", 120, 315, 1455, 330},
    {"Command8", "Frame3", 1680, 315, 840, 375},
    {"Frame9", "frmMain", 240, 3120, 2655, 810},
    {"resistance", "Frame9", 105, 315, 1455, 330},
    {"Command11", "Frame9", 1680, 315, 855, 375},
    {"Frame6", "frmMain", 240, 4200, 2655, 855},
    {"NtcTemp", "Frame6", 120, 360, 1455, 330},
    {"Command25", "Frame6", 1680, 360, 855, 375},
    {"Frame11", "frmMain", 240, 5280, 2655, 810},
    {"random_ID", "Frame11", 105, 315, 1455, 330},
    {"Command58", "Frame11", 1680, 315, 855, 375},
    {"Frame13", "frmMain", 240, 6240, 3015, 855},
    {"Command18", "Frame13", 120, 360, 855, 375},
    {"IOIN1", "Frame13", 1080, 360, 375, 375},
    {"IOIN2", "Frame13", 1560, 360, 375, 375},
    {"IOIN3", "Frame13", 2040, 360, 375, 375},
    {"IOIN4", "Frame13", 2520, 360, 375, 375},
    {"Frame2", "frmMain", 3240, 2040, 2895, 900},
    {"Command3", "Frame2", 120, 360, 855, 375},
    {"just1", "Frame2", 1080, 360, 855, 330},
    {"Command2", "Frame2", 2040, 360, 735, 375},
    {"Frame8", "frmMain", 3240, 3120, 2895, 855},
    {"Command10", "Frame8", 75, 360, 735, 375},
    {"Array_Rp", "Frame8", 960, 360, 975, 330},
    {"Command9", "Frame8", 2040, 360, 735, 375},
    {"Command13", "Frame8", 1680, 0, 1095, 285},
    {"B_setmain", "frmMain", 3240, 4200, 2895, 855},
    {"B_set", "B_setmain", 75, 360, 735, 375},
    {"Array_Bx", "B_setmain", 960, 360, 975, 330},
    {"B_read", "B_setmain", 2040, 360, 735, 375},
    {"Command14", "B_setmain", 1680, 0, 1095, 285},
    {"Frame5", "frmMain", 3240, 5280, 2910, 855},
    {"Command21", "Frame5", 75, 360, 855, 375},
    {"fhGPRSaddr", "Frame5", 1035, 360, 855, 330},
    {"Command20", "Frame5", 1935, 360, 855, 375},
    {"Frame15", "frmMain", 4200, 1080, 975, 810},
    {"Slaveaddr", "Frame15", 105, 315, 735, 330},
    {"Frame10", "frmMain", 5280, 1080, 1215, 810},
    {"CHx", "Frame10", 120, 360, 975, 330},
    {"Frame4", "frmMain", 6480, 2040, 3135, 915},
    {"Command26", "Frame4", 135, 360, 735, 375},
    {"Array_type_CH1", "Frame4", 990, 360, 1215, 330},
    {"Command27", "Frame4", 2295, 360, 750, 375},
    {"Frame7", "frmMain", 6480, 3120, 3135, 855},
    {"Command6", "Frame7", 120, 360, 735, 375},
    {"bt", "Frame7", 960, 360, 1215, 330},
    {"Command7", "Frame7", 2280, 360, 735, 375},
    {"Frame24", "frmMain", 6480, 4200, 3135, 855},
    {"Command64", "Frame24", 120, 360, 735, 375},
    {"usart_stop", "Frame24", 960, 360, 1215, 330},
    {"Command65", "Frame24", 2280, 360, 735, 375},
    {"Frame23", "frmMain", 6480, 5280, 3135, 795},
    {"Command60", "Frame23", 120, 240, 735, 375},
    {"usart_PS", "Frame23", 960, 240, 1215, 330},
    {"Command57", "Frame23", 2280, 240, 735, 375},
    {"Frame12", "frmMain", 6480, 6240, 3135, 915},
    {"Command16", "Frame12", 120, 360, 735, 375},
    {"CH_EN", "Frame12", 960, 360, 1215, 330},
    {"Command15", "Frame12", 2280, 360, 735, 375},
    {"Command17", "Frame12", 1920, 0, 1095, 285},
    {"Command83", "frmMain", 6600, 1200, 1335, 495},
    {"Command59", "frmMain", 8040, 1080, 1335, 615},
    {"Command12", "frmMain", 8400, 2040, 1095, 285},
};

// 15 twips make one pixel, as at 96 dpi. Adding 7 first rounds to the nearest pixel instead of
// down: 22 gives 29 / 15 = 1 and 23 gives 30 / 15 = 2. This holds for lengths from zero up, since
// integer division truncates toward zero.
int Px(int twips) {
    return (twips + 7) / 15;
}

// Whether the frame's caption, as the style paints it, has pixels of the given colour.
bool CaptionDrawnIn(QGroupBox* frame, const QColor& colour) {
    // The strip is cut from the frame's top edge, one text line high plus two pixels, so that the
    // controls further down in the frame do not count as caption.
    const QImage caption =
        frame->grab(QRect(0, 0, frame->width(), frame->fontMetrics().height() + 2)).toImage();
    for (int y = 0; y < caption.height(); ++y)
        for (int x = 0; x < caption.width(); ++x) {
            const QColor c = caption.pixelColor(x, y);
            // Antialiasing blends the glyph edges with the background, so a pixel matches when
            // each channel is less than 24 away from the wanted colour. One such pixel is enough.
            if (qAbs(c.red() - colour.red()) < 24 && qAbs(c.green() - colour.green()) < 24 &&
                qAbs(c.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

// The order of the members matters: they are constructed as declared, so the message box recorder
// and the empty port list are in place before the window is built. They are destroyed in reverse,
// so the window goes first.
class MainWindowLayoutTest : public testing::Test {
protected:
    void SetUp() override { window.Load(); }

    // A gtest ASSERT cannot be used in a function that returns a value, so a missing widget is
    // reported and null is returned; a caller that dereferences the result stops its test itself
    // or relies on the name being there. A widget of that name but of another type than W also
    // counts as missing.
    template <typename W = QWidget> W* Get(const QString& name) {
        W* w = window.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    platform::MessageBoxRecorder boxes;
    // No serial port: this machine's own hardware stays out.
    struct NoPorts {
        // Done in a member's constructor because SetUp would come too late: by then the window
        // member already exists.
        NoPorts() { uitest::AllowPorts({}); }
    } noPorts;
    frmMain window{uitest::AllowedPortsLibrary()};
};

TEST_F(MainWindowLayoutTest, EveryControlInItsPlaceWithItsNames) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.name);
        QWidget* w = Get(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->accessibleName(), QString::fromLatin1(p.name));
        // The geometry below is relative to the parent, so it proves the place on screen only
        // together with this check.
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(p.parent));
        EXPECT_EQ(w->geometry(), QRect(Px(p.x), Px(p.y), Px(p.w), Px(p.h)));
    }
    // The monitor keeps its left, width and bottom; its top sits below the CLR button.
    auto* monitor = Get(QStringLiteral("txtMonitor"));
    EXPECT_EQ(monitor->geometry().left(), Px(225));
    EXPECT_EQ(monitor->width(), Px(9330));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence the 1 added to
    // compare it with an edge: 7320 + 1605 = 8925 twips, or row 595.
    EXPECT_EQ(monitor->geometry().bottom() + 1, Px(7320 + 1605));
    EXPECT_GE(monitor->geometry().top(), Get(QStringLiteral("Command23"))->geometry().bottom());
    EXPECT_EQ(monitor->accessibleName(), QStringLiteral("txtMonitor"));
    // The timers are looked up as plain QObjects, since Get accepts widget types only.
    EXPECT_NE(window.findChild<QObject*>(QStringLiteral("Timer1")), nullptr);
    EXPECT_NE(window.findChild<QObject*>(QStringLiteral("timerPCComm")), nullptr);
}

TEST_F(MainWindowLayoutTest, WindowFrameCaptionAndPlace) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TQ4802 调试软件 WWW.EXAMPLE.COM V1.0"));
    EXPECT_EQ(window.size(), QSize(Px(9765), Px(9075)));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed single border";
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Halving whole pixels can move each centre by one, so a distance of 2, summed over both axes,
    // still counts as centred. The available geometry leaves out panels and task bars.
    EXPECT_LE((window.geometry().center() - screen.center()).manhattanLength(), 2);
    // isVisibleTo asks whether the button would appear if the window were shown. isVisible would
    // be false here for any child, because the window is not shown in this test.
    EXPECT_FALSE(Get(QStringLiteral("Command1"))->isVisibleTo(&window));
}

TEST_F(MainWindowLayoutTest, CaptionsTooltipsAndInitialTexts) {
    struct Text {
        const char* name;
        QString caption; // button or frame caption, label or field text
        QString tooltip;
    };
    const Text texts[] = {
        {"Label5", "TQ4802 调试软件", ""},
        {"Frame1", "通迅口", ""},
        {"cmdClosePort", "关闭", ""},
        {"cmdOpenPort", "打开", ""},
        {"Command1", "自动查找", "请先关闭串口"},
        {"Command23", "CLR", ""},
        {"Combt", "", "不支持43000"},
        {"StopBit", "", "PC端停止位不支持1.5位"},
        {"Parity", "", "校验"},
        {"Frame3", "实时温度(℃)", ""},
        {"Frame9", "电阻值", ""},
        {"Frame6", "模块温度", ""},
        {"Frame11", "ID", ""},
        {"Frame13", "IO输入", ""},
        {"Frame2", "偏移值设置", "(-12.8-12.7)"},
        {"Frame8", "K值设置", ""},
        {"B_setmain", "B值设置", ""},
        {"Frame5", "站地址设置", ""},
        {"Frame15", "站地址", ""},
        {"Frame10", "通道选择", ""},
        {"Frame4", "传感器类型设置", ""},
        {"Frame7", "波特率", ""},
        {"Frame24", "停止位", ""},
        {"Frame23", "校验", ""},
        {"Frame12", "通道使能", ""},
        {"just1", "0", "设置范围为(-12.8~12.7)"},
        {"Slaveaddr", "0", "需要配置的设备的站地址，广播请用0"},
        {"Array_Rp", "", "1-65535"},
        {"Array_Bx", "", "1-65535"},
        {"NtcTemp", "", "QZ11P无此功能"},
        {"random_ID", "", "随机ID，会重复"},
        {"bt", "", "PC端不支持43000"},
        {"usart_stop", "", "PC端不支持1.5，可使用2.0停止位测试"},
        {"CHx", "", "传感器与模拟量共用通道选择"},
        {"Command83", "复位通信参数",
         "在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1"},
        {"Command59", "重启模块", ""},
        {"CH1", "", ""},
        {"resistance", "", ""},
        {"fhGPRSaddr", "", ""},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.name);
        QWidget* w = Get(QString::fromLatin1(t.name));
        ASSERT_NE(w, nullptr);
        // Stays empty for a widget of none of the four types below. The combo boxes therefore have
        // an empty caption in the table and are really checked for their tooltip; their items and
        // selection have a test of their own.
        QString caption;
        if (auto* b = qobject_cast<QPushButton*>(w))
            caption = b->text();
        else if (auto* f = qobject_cast<QGroupBox*>(w))
            caption = f->title();
        else if (auto* l = qobject_cast<QLabel*>(w))
            caption = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            caption = e->text();
        EXPECT_EQ(caption, t.caption);
        EXPECT_EQ(w->toolTip(), t.tooltip);
    }
    const char* reads[] = {"Command8", "Command11", "Command25", "Command58", "Command18",
                           "Command2", "Command9",  "B_read",    "Command20", "Command27",
                           "Command7", "Command65", "Command57", "Command15"};
    for (const char* name : reads)
        EXPECT_EQ(Get<QPushButton>(QString::fromLatin1(name))->text(), QStringLiteral("读取"));
    const char* writes[] = {"Command3", "Command10", "B_set",     "Command21", "Command26",
                            "Command6", "Command64", "Command60", "Command16"};
    for (const char* name : writes)
        EXPECT_EQ(Get<QPushButton>(QString::fromLatin1(name))->text(), QStringLiteral("设置"));
    for (const char* name : {"Command12", "Command13", "Command14", "Command17"})
        EXPECT_EQ(Get<QPushButton>(QString::fromLatin1(name))->text(),
                  QStringLiteral("set all CH"));

    EXPECT_EQ(Get<QPlainTextEdit>(QStringLiteral("txtMonitor"))->toPlainText(),
              QStringLiteral("本软件不支持43000波特率\n"));
    auto* type = Get<QComboBox>(QStringLiteral("Array_type_CH1"));
    EXPECT_TRUE(type->isEditable());
    // No item is selected: the prompt stands only in the edit field and is not one of the list's
    // entries, so code that goes by the index sees -1 until the user chooses.
    EXPECT_EQ(type->currentIndex(), -1);
    EXPECT_EQ(type->currentText(), QStringLiteral("请选择"));
    // The mask picks out the horizontal centring flag, so the vertical alignment may be anything.
    for (const char* name : {"CH1", "resistance", "NtcTemp", "random_ID", "just1", "Array_Rp",
                             "Array_Bx", "fhGPRSaddr", "Slaveaddr"})
        EXPECT_EQ(Get<QLineEdit>(QString::fromLatin1(name))->alignment() & Qt::AlignHCenter,
                  Qt::AlignHCenter)
            << name;
}

TEST_F(MainWindowLayoutTest, ListItemsAndInitialSelections) {
    struct List {
        const char* name;
        QStringList items;
        // ComboPort stays empty and at -1 because the fixture allows no port.
        int selected; // after load, with nothing stored and no port
    };
    const List lists[] = {
        {"Combt",
         {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600",
          "115200"},
         0},
        {"StopBit", {"1", "2"}, 0},
        {"Parity", {"None", "Odd", "Even"}, 0},
        {"CHx", {"CH1", "CH2", "CH3", "CH4"}, -1},
        {"Array_type_CH1",
         {"PT100", "PT1000", "K", "J", "R", "S", "T", "E", "B", "N", "+-100mV", "RES", "NTC"},
         -1},
        {"bt",
         {"不支持", "不支持", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000",
          "57600", "115200"},
         -1},
        {"usart_PS", {"NONE", "ODD", "EVEN"}, -1},
        {"usart_stop", {"1.0", "1.5", "2.0"}, -1},
        {"CH_EN", {"关闭", "开启"}, -1},
        {"ComboPort", {}, -1},
    };
    for (const List& l : lists) {
        SCOPED_TRACE(l.name);
        auto* list = Get<QComboBox>(QString::fromLatin1(l.name));
        ASSERT_NE(list, nullptr);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        // Comparing whole lists also fixes order and repetition. In bt the first two entries read
        // the same, so a search by text would find only the first; the positions matter, as 9600
        // is at index 5 and 43000 at index 8.
        EXPECT_EQ(items, l.items);
        EXPECT_EQ(list->currentIndex(), l.selected);
    }
}

TEST_F(MainWindowLayoutTest, ModuleRateListNeverRestsOn43000) {
    auto* bt = Get<QComboBox>(QStringLiteral("bt"));
    // Index 8 is 43000 and index 5 is 9600. The change back has to happen within setCurrentIndex,
    // as no event loop runs before the check.
    bt->setCurrentIndex(8);
    EXPECT_EQ(bt->currentIndex(), 5);
    bt->setCurrentIndex(0);
    EXPECT_EQ(bt->currentIndex(), 0) << "不支持 can still be chosen";
}

TEST_F(MainWindowLayoutTest, FontsAndColours) {
    auto* title = Get<QLabel>(QStringLiteral("Label5"));
    // Sizes are read with pointSizeF because pointSize returns a whole number and would lose the
    // fraction.
    EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 27.75);
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(title->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(window.font().pointSizeF(), 14.25);
    // families() lists what was asked for and not what the system found, so this passes on a
    // machine without the font.
    EXPECT_TRUE(window.font().families().contains(QStringLiteral("SimSun")));

    const QStringList highlighted{"Frame3",    "Frame9",  "Frame2", "Frame8",
                                  "B_setmain", "Frame10", "Frame4", "Frame12"};
    for (auto* frame : window.findChildren<thermocfg::CaptionFrame*>()) {
        SCOPED_TRACE(frame->objectName().toStdString());
        EXPECT_DOUBLE_EQ(frame->font().pointSizeF(), 10.5);
        // Frames that are not in the list must be plain, so a new highlighted frame has to be
        // added there.
        const bool want = highlighted.contains(frame->objectName());
        EXPECT_EQ(frame->highlighted(), want);
        // The flag alone does not show that the style used it, so the painted caption is searched
        // for the highlight colour too, and must lack it when the frame is plain.
        EXPECT_EQ(CaptionDrawnIn(frame, frame->palette().color(QPalette::Highlight)), want);
    }
    for (const char* name : {"Command12", "Command13", "Command14", "Command17", "Command83"})
        EXPECT_DOUBLE_EQ(Get(QString::fromLatin1(name))->font().pointSizeF(), 9) << name;
    EXPECT_DOUBLE_EQ(Get(QStringLiteral("txtMonitor"))->font().pointSizeF(), 9);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(Get<thermocfg::IoIndicator>(QStringLiteral("IOIN%1").arg(i))->colour(),
                  QColor(64, 64, 64));
}

// Siblings do not overlap (the set-all buttons sit on their frames' title lines by design, and
// the hidden Command1 is not drawn), every child lies inside its parent, and every caption fits.
TEST_F(MainWindowLayoutTest, NothingOverlapsAndNoCaptionIsCut) {
    // Command12 is a child of the window, as Frame4 is, and starts at the same top of 2040 twips
    // inside the frame's width, so the two count as overlapping siblings. The other set-all
    // buttons are children of their frames and never meet them in a pair. Both orders are tested
    // because a pair comes in child order.
    auto onTitleLine = [](const QWidget* a, const QWidget* b) {
        return (a->objectName() == "Command12" && b->objectName() == "Frame4") ||
               (b->objectName() == "Command12" && a->objectName() == "Frame4");
    };
    QList<QWidget*> parents{&window};
    for (auto* frame : window.findChildren<QGroupBox*>())
        parents << frame;
    for (QWidget* parent : parents) {
        QList<QWidget*> kids;
        // children() gives direct children only and includes objects that are not widgets, such as
        // timers or layouts. Hidden widgets must be dropped too: Command1 lies partly over Label5
        // and would fail the overlap check. Widgets without a name, such as those Qt creates for
        // itself, are skipped.
        for (QObject* o : parent->children())
            if (auto* w = qobject_cast<QWidget*>(o);
                w && w->isVisibleTo(&window) && !w->objectName().isEmpty())
                kids << w;
        for (int i = 0; i < kids.size(); ++i) {
            EXPECT_TRUE(parent->rect().contains(kids[i]->geometry()))
                << kids[i]->objectName().toStdString() << " in "
                << parent->objectName().toStdString();
            // Starting at i + 1 visits each pair once and never compares a widget with itself.
            for (int j = i + 1; j < kids.size(); ++j) {
                if (onTitleLine(kids[i], kids[j]))
                    continue;
                EXPECT_FALSE(kids[i]->geometry().intersects(kids[j]->geometry()))
                    << kids[i]->objectName().toStdString() << " / "
                    << kids[j]->objectName().toStdString();
            }
        }
    }
    for (auto* button : window.findChildren<QPushButton*>()) {
        // Four pixels are kept beyond the text's own width, so that a caption does not run into
        // the button's border.
        const int need = button->fontMetrics().horizontalAdvance(button->text());
        EXPECT_LE(need + 4, button->width()) << button->objectName().toStdString();
        EXPECT_LE(button->fontMetrics().height(), button->height())
            << button->objectName().toStdString();
    }
    for (auto* frame : window.findChildren<QGroupBox*>()) {
        const int need = frame->fontMetrics().horizontalAdvance(frame->title()) + 16;
        // The caption may use the whole width unless a button sits on the title line; then it ends
        // at that button's left edge. In Frame8, Command13 starts at 1680 twips, which leaves 112
        // pixels.
        int room = frame->width();
        for (auto* b : frame->findChildren<QPushButton*>())
            if (b->geometry().top() == 0)
                room = b->geometry().left();
        // Command12 is not a child of Frame4, so the loop above cannot find it. Its left edge is
        // worked out from both places in the window: 8400 - 6480 = 1920 twips, or 128 pixels. If
        // either moves in the table, these numbers must follow.
        if (frame->objectName() == "Frame4")
            room = Px(8400 - 6480);
        EXPECT_LE(need, room) << frame->objectName().toStdString();
    }
    // No caption's ink reaches the frame's left edge, where a letter would lose its first
    // column (the serifs of K and B): the edge column beside the caption is bare background.
    window.show();
    for (auto* frame : window.findChildren<thermocfg::CaptionFrame*>()) {
        const QImage drawn = frame->grab().toImage();
        const QColor background = frame->palette().color(QPalette::Window);
        const QRect caption = frame->captionInk();
        // With an empty rectangle the row loop below would run zero times and pass without having
        // looked at a pixel.
        ASSERT_FALSE(caption.isEmpty()) << frame->objectName().toStdString();
        EXPECT_GE(caption.left(), 1) << frame->objectName().toStdString();
        EXPECT_LE(caption.right(), frame->width() - 1) << frame->objectName().toStdString();
        // bottom() is the last row of ink, so the loop includes it. The colours must match
        // exactly: even a faint antialiased trace in column 0 means that a letter touches the
        // edge.
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            EXPECT_EQ(drawn.pixelColor(0, y), background)
                << frame->objectName().toStdString() << " row " << y;
    }
    auto* title = Get<QLabel>(QStringLiteral("Label5"));
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
    EXPECT_LE(title->fontMetrics().height(), title->height());
}

// Tab and Shift+Tab move the focus out of the traffic monitor and back, and type nothing into it.
TEST_F(MainWindowLayoutTest, TabLeavesTheMonitor) {
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only while its window is active, and activation comes from the
    // window system after a delay; without the wait, the focus checks below could fail at random.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* monitor = Get<QPlainTextEdit>(QStringLiteral("txtMonitor"));
    const QString text = monitor->toPlainText();
    monitor->setFocus();
    ASSERT_TRUE(monitor->hasFocus());
    // By default an editable QPlainTextEdit takes Tab as a character, so both the moved focus and
    // the unchanged text at the end are needed to show that the key was not typed.
    QTest::keyClick(monitor, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, monitor);
    // The key goes to the widget that took the focus, which proves the way back into the monitor.
    // The one after it leaves the monitor backwards, so that neither direction traps the user.
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), monitor);
    QTest::keyClick(monitor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), monitor);
    EXPECT_EQ(monitor->toPlainText(), text);
}

// The sensor type list is editable, yet it drops down as the other lists do: rows of the same
// height in the lists' font, every one of its 13 items in view without scrolling.
TEST_F(MainWindowLayoutTest, SensorTypeListDropsDownLikeTheOtherListsWithRoomForEveryItem) {
    window.show();
    auto* other = Get<QComboBox>(QStringLiteral("bt"));
    // The rows have a dependable layout only once the popup has been shown, so the reference
    // height is measured while it is open.
    other->showPopup();
    const int rowHeight = other->view()->visualRect(other->model()->index(0, 0)).height();
    other->hidePopup();
    // A height of zero would mean that nothing was laid out, and the comparison of rows below
    // could then pass without meaning.
    ASSERT_GT(rowHeight, 0);

    auto* types = Get<QComboBox>(QStringLiteral("Array_type_CH1"));
    ASSERT_EQ(types->count(), 13);
    types->showPopup();
    QAbstractItemView* view = types->view();
    EXPECT_EQ(view->font(), other->font());
    // visualRect is relative to the viewport, so a row scrolled out above has a negative top and
    // one cut off below ends past the last pixel row, height - 1. With both limits held for all 13
    // rows, the list needs no scrolling.
    for (int i = 0; i < types->count(); ++i) {
        const QRect row = view->visualRect(types->model()->index(i, 0));
        EXPECT_EQ(row.height(), rowHeight) << types->itemText(i).toStdString();
        EXPECT_GE(row.top(), 0) << types->itemText(i).toStdString();
        EXPECT_LE(row.bottom(), view->viewport()->height() - 1) << types->itemText(i).toStdString();
    }
    types->hidePopup();
}

} // namespace
