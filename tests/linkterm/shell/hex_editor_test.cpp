// The hexadecimal editor on the real serial send area of the dialog, driven by real key and
// mouse events.

#include "shell_fixture.h"

#include "linkterm/areas/send_byte_area.h"
#include "linkterm/datapath/hex_text.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/shell/controls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace shelltest {
namespace {

using namespace linkterm;

// Each test starts with no zero marks on area 1006 and with the area focused at a fixed size.
// Pending events are processed last, so that the positions the mouse helpers ask for belong to the
// new size.
struct HexEditorTest : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        ClearZeroMarks(*ZeroMarksOf(1006));
        area().resize(420, 120);
        area().setFocus();
        QApplication::processEvents();
    }
    SendByteArea& area() { return *qobject_cast<SendByteArea*>(Control(1006)); }
    // Clicks as a user would, so the command of the box runs as well; SetControlChecked is the way
    // to change a box from the program.
    void click(int id) { static_cast<QAbstractButton*>(Control(id))->click(); }
    // A point at the left edge of the character cell at pos: a click there puts the caret at pos.
    QPoint at(qsizetype pos) {
        const QRect r = area().glyphRect(pos);
        return QPoint(r.left() + 1, r.center().y());
    }
};

using Action = std::function<void(HexEditorTest&)>;

// The lambda keeps the pointer, not a copy of the characters, so pass a string literal or
// something else that outlives the action.
Action keys(const char* typed) {
    return [typed](HexEditorTest& t) { QTest::keyClicks(&t.area(), QString::fromLatin1(typed)); };
}
Action key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return [k, mods](HexEditorTest& t) { QTest::keyClick(&t.area(), k, mods); };
}
// The point is worked out when the action runs, not when the table is built, because it depends on
// the text laid out at that moment.
Action clickAt(qsizetype pos) {
    return [pos](HexEditorTest& t) {
        QTest::mouseClick(t.area().viewport(), Qt::LeftButton, {}, t.at(pos));
    };
}
Action dragFromTo(qsizetype from, qsizetype to) {
    return [from, to](HexEditorTest& t) {
        QWidget* view = t.area().viewport();
        QTest::mousePress(view, Qt::LeftButton, {}, t.at(from));
        // Built by hand so that the event carries the left button as held down; without it the
        // move is no drag and selects nothing.
        QMouseEvent move(QEvent::MouseMove, t.at(to), view->mapToGlobal(t.at(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, t.at(to));
    };
}
Action doubleClickAt(qsizetype pos) {
    return [pos](HexEditorTest& t) {
        // A real double click ends with the release of the second click, which Qt Test leaves out.
        QTest::mouseDClick(t.area().viewport(), Qt::LeftButton, {}, t.at(pos));
        QTest::mouseRelease(t.area().viewport(), Qt::LeftButton, {}, t.at(pos));
    };
}
Action pasteText(const char* text) {
    return [text](HexEditorTest& t) {
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        QTest::keyClick(&t.area(), Qt::Key_V, Qt::ControlModifier);
    };
}

// One run of the editor: start text, selection, actions, expected result. Positions count from 0,
// and equal anchor and caret, or equal selStart and selEnd, mean a caret without selection. In
// complete text a pair takes three characters, so pair k starts at 3k, 3k + 1 lies between its
// digits and 3k + 2 is before its separator.
struct EditCase {
    const char* what;
    const char* start; // the area's text with "16进制" ticked
    qsizetype anchor, caret;
    std::vector<Action> actions;
    const char* text; // afterwards
    qsizetype selStart, selEnd;
};

// The rows share a few rules. A second digit brings its separator, so 12345 becomes "12 34 5" with
// the caret at 7. Caret keys fill a lone digit with a 0 behind it, Space puts the 0 in front. A
// caret in hexadecimal text does not rest before a separator: a click at 5 lands at 4. Selections
// and pastes snap to pair starts, so a drag from 1 to 4 covers 0 to 6, and a paste at 4 goes in at
// 3.
TEST_F(HexEditorTest, EveryRuleOfTheEditorOnRealKeysAndMouse) {
    const EditCase cases[] = {
        {"typing 1 2 3 4 5", "", 0, 0, {keys("12345")}, "12 34 5", 7, 7},
        {"only hexadecimal digits go in, either case", "", 0, 0, {keys("x1g,aB-Z")}, "1a B", 4, 4},
        {"Left after the lone digit completes it",
         "12 34 5",
         7,
         7,
         {key(Qt::Key_Left)},
         "12 34 50 ",
         7,
         7},
        {"Space after the lone digit makes it 05",
         "12 34 5",
         7,
         7,
         {key(Qt::Key_Space)},
         "12 34 05 ",
         9,
         9},
        {"Space elsewhere types nothing", "12 34 ", 6, 6, {key(Qt::Key_Space)}, "12 34 ", 6, 6},
        {"a digit between the digits overwrites and jumps the separator",
         "12 34 ",
         1,
         1,
         {keys("9")},
         "19 34 ",
         3,
         3},
        {"the next digit overwrites the first digit of the next pair",
         "12 34 ",
         1,
         1,
         {keys("98")},
         "19 84 ",
         4,
         4},
        {"Backspace at the end removes the last pair",
         "12 34 ",
         6,
         6,
         {key(Qt::Key_Backspace)},
         "12 ",
         3,
         3},
        // At the end, Backspace always takes three characters: the lone digit, the separator
        // before it and the last digit of the pair before.
        {"Backspace after a lone digit removes it with the separator and the 4",
         "12 34 5",
         7,
         7,
         {key(Qt::Key_Backspace)},
         "12 3",
         4,
         4},
        {"Backspace between the digits removes that pair",
         "12 34 56 ",
         4,
         4,
         {key(Qt::Key_Backspace)},
         "12 56 ",
         3,
         3},
        {"Backspace at a pair start removes the pair before",
         "12 34 56 ",
         3,
         3,
         {key(Qt::Key_Backspace)},
         "34 56 ",
         0,
         0},
        {"Backspace at the start does nothing",
         "12 34 ",
         0,
         0,
         {key(Qt::Key_Backspace)},
         "12 34 ",
         0,
         0},
        {"Delete between the digits removes that pair",
         "12 34 56 ",
         4,
         4,
         {key(Qt::Key_Delete)},
         "12 56 ",
         3,
         3},
        {"Delete at a pair start removes that pair",
         "12 34 56 ",
         3,
         3,
         {key(Qt::Key_Delete)},
         "12 56 ",
         3,
         3},
        {"Delete between the digits of the last pair",
         "12 34 ",
         4,
         4,
         {key(Qt::Key_Delete)},
         "12 ",
         3,
         3},
        {"Home after the lone digit", "12 34 5", 7, 7, {key(Qt::Key_Home)}, "12 34 50 ", 0, 0},
        {"End after the lone digit", "12 34 5", 7, 7, {key(Qt::Key_End)}, "12 34 50 ", 9, 9},
        {"Up after the lone digit", "12 34 5", 7, 7, {key(Qt::Key_Up)}, "12 34 50 ", 9, 9},
        {"Down at the end of a pair without separator",
         "12 34",
         5,
         5,
         {key(Qt::Key_Down)},
         "12 34",
         4,
         4},
        {"Left from a pair start lands between the digits",
         "12 34 ",
         3,
         3,
         {key(Qt::Key_Left)},
         "12 34 ",
         1,
         1},
        {"Right from between the digits lands at the next pair",
         "12 34 ",
         1,
         1,
         {key(Qt::Key_Right)},
         "12 34 ",
         3,
         3},
        {"Enter types nothing", "12 ", 3, 3, {key(Qt::Key_Return)}, "12 ", 3, 3},
        {"Ctrl+Z undoes nothing",
         "12 ",
         3,
         3,
         {keys("3"), key(Qt::Key_Z, Qt::ControlModifier)},
         "12 3",
         4,
         4},
        {"Shift+Left selects nothing",
         "12 34 ",
         6,
         6,
         {key(Qt::Key_Left, Qt::ShiftModifier)},
         "12 34 ",
         6,
         6},
        {"Shift+Home selects nothing",
         "12 34 ",
         6,
         6,
         {key(Qt::Key_Home, Qt::ShiftModifier)},
         "12 34 ",
         6,
         6},
        {"a click after a pair's second digit lands between the digits",
         "12 34 56 ",
         9,
         9,
         {clickAt(5)},
         "12 34 56 ",
         4,
         4},
        {"a click at the end after a lone digit completes it",
         "12 5",
         4,
         4,
         {clickAt(1)},
         "12 50 ",
         1,
         1},
        {"a mouse selection inside pairs widens to whole pairs",
         "12 34 56 ",
         9,
         9,
         {dragFromTo(1, 4)},
         "12 34 56 ",
         0,
         6},
        {"a mouse selection that ends at a pair start keeps its end",
         "12 34 56 ",
         9,
         9,
         {dragFromTo(4, 6)},
         "12 34 56 ",
         3,
         6},
        {"a double click selects the pair with its separator",
         "12 34 56 ",
         9,
         9,
         {doubleClickAt(4)},
         "12 34 56 ",
         3,
         6},
        {"Backspace removes a selection of whole pairs",
         "12 34 56 ",
         9,
         9,
         {dragFromTo(4, 7), key(Qt::Key_Backspace)},
         "12 ",
         3,
         3},
        {"paste in mid-pair goes in at the pair start, unchanged",
         "12 34 ",
         4,
         4,
         {pasteText("AB cd")},
         "12 AB cd34 ",
         8,
         8},
    };
    // The mode is switched before the first row is loaded: ticking converts the text already in
    // the area, while text set afterwards is taken as it stands.
    click(1065);
    ASSERT_TRUE(IsControlChecked(1065));
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows use the same area, so text and selection are both set anew; the text goes first
        // because the selection refers to it.
        area().setPlainText(QString::fromLatin1(c.start));
        area().setSelection(c.anchor, c.caret);
        for (const Action& a : c.actions)
            a(*this);
        EXPECT_EQ(area().bytes(), QByteArray(c.text));
        EXPECT_EQ(area().selectionStart(), c.selStart);
        EXPECT_EQ(area().selectionEnd(), c.selEnd);
    }
}

TEST_F(HexEditorTest, TheCaretIsABlockAsWideAsTheCharacterBeforeIt) {
    // The expected sizes come from the area's own font, so the test does not depend on which font
    // is installed. With nothing before the caret, the block is as wide as an x.
    const QFontMetrics fm(area().font());
    EXPECT_FALSE(area().blockCaret());
    click(1065);
    area().setFocus();
    QTest::keyClick(&area(), Qt::Key_Home);
    EXPECT_TRUE(area().blockCaret());
    EXPECT_EQ(area().caretRect().size(),
              QSize(fm.horizontalAdvance(QLatin1Char('x')), fm.height()));
    QTest::keyClicks(&area(), QStringLiteral("1"));
    QTest::keyClick(&area(), Qt::Key_Right); // the caret after a digit: as wide as the digit
    EXPECT_EQ(area().caretRect().width(), fm.horizontalAdvance(QLatin1Char('0')));
    // More than one character selected: no caret until the next key.
    area().setPlainText(QStringLiteral("12 34 "));
    QWidget* view = area().viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, at(0));
    QMouseEvent move(QEvent::MouseMove, at(3), view->mapToGlobal(at(3)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(3));
    EXPECT_TRUE(area().caretRect().isEmpty());
    click(1065); // unticked: the area's own caret again
    EXPECT_FALSE(area().blockCaret());
}

TEST_F(HexEditorTest, AShiftReleasedElsewhereLeavesTheCaretKeysWorking) {
    click(1065);
    area().setPlainText(QStringLiteral("12 34 "));
    area().setCaret(3);
    // The area sees this press but not the release. If it kept its own note of Shift, the Left
    // below would count as Shift+Left, which moves nothing, and the caret would stay at 3 instead
    // of going to 1.
    QTest::keyPress(&area(), Qt::Key_Shift);
    Control(1019)->setFocus(); // Shift goes up while the other area has the focus
    QTest::keyRelease(Control(1019), Qt::Key_Shift);
    area().setFocus();
    QTest::keyClick(&area(), Qt::Key_Left);
    EXPECT_EQ(area().caret(), 1);
}

// A context menu that opened would block the test in its own loop: close whatever pops up.
TEST_F(HexEditorTest, ARightClickOpensNoMenuInHexadecimalModeOnly) {
    // Returns whether a popup appeared. The timer also fires inside the loop of a blocking menu,
    // where it closes the popup and lets the call return; the wait of 60 ms at the end gives the
    // 20 ms timer time to find a menu that does not block.
    auto rightClickOpensMenu = [&] {
        bool opened = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
        });
        closer.start(20);
        QTest::mouseClick(area().viewport(), Qt::RightButton, {}, at(0));
        // Sent in addition to the click, because a mouse event made by the test does not bring the
        // context menu event that the platform would send.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at(0),
                               area().viewport()->mapToGlobal(at(0)));
        QApplication::sendEvent(area().viewport(), &menu);
        QTest::qWait(60);
        return opened;
    };
    area().setPlainText(QStringLiteral("text"));
    EXPECT_TRUE(rightClickOpensMenu());
    click(1065);
    EXPECT_FALSE(rightClickOpensMenu());
    // Ticking turned the four letters into their codes, t = 74, e = 65, x = 78, and the right
    // click changed nothing.
    EXPECT_EQ(area().bytes(), "74 65 78 74 ");
}

TEST_F(HexEditorTest, TickingAndUntickingGivesBackTheBytesWithTheirZeroMarks) {
    // Pasted as text with a zero in it: held as a marked 0x07.
    QApplication::clipboard()->setText(QString::fromUtf8("A\0B", 3));
    QTest::keyClick(&area(), Qt::Key_V, Qt::ControlModifier);
    // The literal is split because B is a hexadecimal digit and would be read as part of the
    // escape.
    EXPECT_EQ(area().bytes(), QByteArray("A\x07"
                                         "B"));
    EXPECT_EQ(ZeroMarksOf(1006)->positions(), (std::vector<std::uint32_t>{1}));
    click(1065);
    // The byte held is 0x07, but its mark makes it show as 00; an unmarked 0x07 shows as 07.
    EXPECT_EQ(area().bytes(), "41 00 42 ");
    EXPECT_EQ(area().textLimit(), kHexTextLimit);
    click(1065);
    EXPECT_EQ(area().bytes(), QByteArray("A\x07"
                                         "B"));
    EXPECT_EQ(ZeroMarksOf(1006)->positions(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(area().textLimit(), kPlainTextLimit);

    // Typed in the editor, a bell and a zero: only the zero is marked.
    area().setPlainText(QString());
    click(1065);
    // Gives "07 00 07 ". Unticking stores three equal bytes, so the mark at position 1 is all that
    // tells the zero from the two bells.
    QTest::keyClicks(&area(), QStringLiteral("070007"));
    click(1065);
    EXPECT_EQ(area().bytes(), "\x07\x07\x07");
    EXPECT_EQ(ZeroMarksOf(1006)->positions(), (std::vector<std::uint32_t>{1}));
    // Edits move the marks with the text: a byte typed before the zero, then one removed.
    area().setCaret(0);
    QTest::keyClicks(&area(), QStringLiteral("Z"));
    EXPECT_EQ(ZeroMarksOf(1006)->positions(), (std::vector<std::uint32_t>{2}));
    // The caret stands at 1, after the Z. The first Delete takes the unmarked bell and moves the
    // mark from 2 to 1; the second takes the marked byte itself, and its mark has to go with it.
    // The last bell stays, unmarked.
    QTest::keyClick(&area(), Qt::Key_Delete);
    QTest::keyClick(&area(), Qt::Key_Delete);
    EXPECT_EQ(ZeroMarksOf(1006)->positions(), (std::vector<std::uint32_t>{}));
    EXPECT_EQ(area().bytes(), "Z\x07");
}

TEST_F(HexEditorTest, AHexadecimalTextOfMoreThan4096TokensMarksZerosInLaterBatches) {
    QByteArray hex;
    std::vector<std::uint32_t> zeros;
    for (int i = 0; i < 5000; ++i) {
        // Zeros fall at 7, 1507, 3007 and 4507. The last lies beyond token 4096, so a position
        // counted from the start of a batch instead of the whole text would show up as a wrong
        // mark.
        const bool zero = i % 1500 == 7;
        hex.append(zero ? "00 " : "5A ");
        if (zero)
            zeros.push_back(static_cast<std::uint32_t>(i));
    }
    click(1065);
    area().setPlainText(QString::fromLatin1(hex));
    click(1065);
    EXPECT_EQ(area().length(), 5000);
    EXPECT_EQ(ZeroMarksOf(1006)->positions(), zeros);
    EXPECT_GT(zeros.back(), 4096u);
}

TEST_F(HexEditorTest, WhatTheEditorLeavesParsesIntoExactlyTheBytesTyped) {
    click(1065);
    QTest::keyClicks(&area(), QStringLiteral("010300280004"));
    EXPECT_EQ(area().bytes(), "01 03 00 28 00 04 ");
    EXPECT_EQ(ParseHexText(area().bytes()).toHex(' '), "01 03 00 28 00 04");
    // This adds "fF " as typed. Left goes from the end to between its digits, and 7 overwrites the
    // F, so the last byte becomes f7. toHex writes small letters, hence the different case from
    // the text.
    QTest::keyClicks(&area(), QStringLiteral("fF"));
    QTest::keyClick(&area(), Qt::Key_Left);
    QTest::keyClicks(&area(), QStringLiteral("7"));
    EXPECT_EQ(ParseHexText(area().bytes()).toHex(' '), "01 03 00 28 00 04 f7");
}

TEST_F(HexEditorTest, TheTextLimitRefusesWhatDoesNotFit) {
    area().setTextLimit(5);
    QTest::keyClicks(&area(), QStringLiteral("abcdefg"));
    EXPECT_EQ(area().bytes(), "abcde");
    // One byte is free now, but the character takes three in UTF-8. The limit counts bytes, so
    // inserting part of it would leave broken text.
    area().setTextLimit(6);
    QKeyEvent wide(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("中"));
    QApplication::sendEvent(&area(), &wide);
    EXPECT_EQ(area().bytes(), "abcde"); // a character goes in whole or not at all
}

// The area keeps what it types, and leaves Escape to the dialog, in both modes.
TEST_F(HexEditorTest, EscapeInTheAreaStillAsksToExit) {
    // One answer for each Escape. Both are No, so the dialog stays open and the second press still
    // finds its area.
    boxes.script({platform::MsgAnswer::No, platform::MsgAnswer::No});
    QTest::keyClick(&area(), Qt::Key_Escape);
    click(1065);
    QTest::keyClick(&area(), Qt::Key_Escape);
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[1], "确定要退出吗？");
    // Escape must not get into the text as a control character.
    EXPECT_TRUE(area().bytes().isEmpty());
}

TEST_F(HexEditorTest, TheHexBoxIsDisabledWhileSendFileIsTicked) {
    EXPECT_TRUE(IsControlEnabled(1065));
    click(1138);
    EXPECT_FALSE(IsControlEnabled(1065));
    // The program's own change has to enable the hex box again too, not just a user's click.
    SetControlChecked(1138, false);
    EXPECT_TRUE(IsControlEnabled(1065));
    // The network side has its own pair of boxes: ticking 1041 disables 1052 and leaves the serial
    // box alone.
    click(1041);
    EXPECT_FALSE(IsControlEnabled(1052));
    EXPECT_TRUE(IsControlEnabled(1065));
}

TEST_F(HexEditorTest, TheNetworkSendAreaIsTheSameKindOfArea) {
    auto* net = qobject_cast<SendByteArea*>(Control(1019));
    ASSERT_NE(net, nullptr);
    net->setFocus();
    click(1052);
    QTest::keyClicks(net, QStringLiteral("a0b"));
    EXPECT_EQ(net->bytes(), "a0 b");
    // The lone b is still without a partner here. Unticking reads it as 0x0B, the value Space
    // would give it, not as 0xB0.
    click(1052);
    EXPECT_EQ(net->bytes(), "\xA0\x0B");
}

TEST_F(HexEditorTest, AssistiveTechnologiesReadAndEditTheText) {
    // Three characters in seven bytes: the accessible interface counts characters, the area counts
    // bytes, and each call has to convert between them. The control character 0x01 is read out as
    // its visible symbol.
    area().setPlainText(QString::fromUtf8("温度\x01"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&area());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_TRUE(a->state().editable);
    EXPECT_EQ(a->text(QAccessible::Name), "串口发送区");
    EXPECT_EQ(a->text(QAccessible::Value), QString::fromUtf8("温度␁"));
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 3);
    EXPECT_EQ(text->text(1, 3), QString::fromUtf8("度␁"));
    text->setCursorPosition(1);
    EXPECT_EQ(area().caret(), 3); // after the three bytes of 温
    QAccessibleEditableTextInterface* edit = a->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    // Character 1 is byte 3, so the x goes between the two Chinese characters. The deletion then
    // removes characters 0 and 1, which are four bytes.
    edit->insertText(1, QStringLiteral("x"));
    EXPECT_EQ(area().bytes(), QByteArray("\xE6\xB8\xA9x\xE5\xBA\xA6\x01"));
    edit->deleteText(0, 2);
    EXPECT_EQ(area().bytes(), QByteArray("\xE5\xBA\xA6\x01"));

    click(1065);
    // The interface obtained before the switch is used again: it has to follow the area into
    // hexadecimal mode, where the same four bytes are twelve characters.
    EXPECT_EQ(text->text(0, text->characterCount()), "E5 BA A6 01 ");
}

} // namespace
} // namespace shelltest

namespace shelltest {
namespace {

// The update handler is a plain function pointer, so its lambda can capture nothing; what it hears
// is collected in this static list instead.
std::vector<QString>& insertedTexts() {
    static std::vector<QString> seen;
    return seen;
}

TEST_F(HexEditorTest, AssistiveTechnologiesHearOfTypedText) {
    QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
        if (e->type() == QAccessible::TextUpdated)
            insertedTexts().push_back(static_cast<QAccessibleTextUpdateEvent*>(e)->textInserted());
    });
    QAccessible::setActive(true);
    // Activation is a request that the platform may not grant. The handler is taken out before the
    // skip, or it would stay installed for later tests.
    if (!QAccessible::isActive()) {
        QAccessible::installUpdateHandler(nullptr);
        GTEST_SKIP() << "needs an accessibility bus (xcb with AT-SPI); offscreen has none";
    }
    click(1065);
    QTest::keyClicks(&area(), QStringLiteral("0a"));
    QApplication::processEvents();
    // Removed before the checks, because a failing ASSERT leaves the test at once and would skip
    // the removal.
    QAccessible::installUpdateHandler(nullptr);
    ASSERT_FALSE(insertedTexts().empty());
    // The last update reports the whole pair with its separator, not just the a that was typed.
    EXPECT_EQ(insertedTexts().back(), "0a ");
}

} // namespace
} // namespace shelltest
