/*
 * Feeds bytes to ByteArea widgets and checks stored bytes, visible rows, selection, clipboard and
 * accessible text against each other. Received data goes in through ShowReceivedIn or ShowTimedIn
 * together with a ZeroMarkList: the area stores a received zero as 07, and the list remembers
 * where it stood, so that ConvertArea can write 00 in hexadecimal. The list therefore has to stay
 * with an area across its conversions. Expected positions are byte offsets into bytes(), while
 * rows, cells and accessible text count what is shown, so the numbers part wherever a character
 * takes several bytes or a mark several cells.
 */
#include "linkterm/areas/byte_area.h"
#include "linkterm/areas/find_bar.h"
#include "linkterm/areas/font_coverage.h"

#include "linkterm/datapath/hex_text.h"
#include "linkterm/datapath/receive_display.h"
#include "linkterm/datapath/text_encoding.h"
#include "linkterm/datapath/timed_display.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace linkterm {
namespace {

class ByteAreaTest : public testing::Test {
protected:
    // The size is set and the pending events are run before a test starts, because rows, columns
    // and mouse positions depend on the laid out viewport.
    void SetUp() override {
        area.resize(400, 200);
        area.show();
        QApplication::processEvents();
    }
    ByteArea area;
};

TEST_F(ByteAreaTest, ShowsTextControlCharactersAndChineseWithoutChangingAByte) {
    ZeroMarkList marks;
    // The length is given because the data holds a zero, at which a length taken from the literal
    // would stop.
    const QByteArray received("\x41\x00\x42 \xE4\xB8\xAD\xE6\x96\x87 \xFF\x01", 13);
    ShowReceivedIn(area, marks, false, received.constData(), received.size());
    EXPECT_EQ(area.visibleRows().value(0), QString::fromUtf8("A^GB 中文 FF^A"));
    ConvertArea(area, marks, AreaDirection::ToHex);
    // The second pair is 00 although the text held 07 there: the marks tell a received zero from a
    // real bell. Going back to text stores 07 again.
    EXPECT_EQ(area.bytes(), "41 00 42 20 E4 B8 AD E6 96 87 20 FF 01 ");
    ConvertArea(area, marks, AreaDirection::ToText);
    EXPECT_EQ(area.bytes(), QByteArray("\x41\x07\x42 \xE4\xB8\xAD\xE6\x96\x87 \xFF\x01", 13));
}

TEST_F(ByteAreaTest, CrLfAndLoneLfBreakTheViewAndTheEndStaysInView) {
    area.append("one\r\ntwo\nthree");
    EXPECT_EQ(area.bytes(), "one\r\ntwo\nthree");
    EXPECT_EQ(area.visibleRows().mid(0, 3), (QStringList{"one", "two", "three"}));
    // Five hundred lines are far more than 200 pixels can show, so "last" is visible only if
    // appending scrolls to the end.
    for (int i = 0; i < 500; ++i)
        area.append(QByteArray::number(i) + "\r\n");
    area.append("last");
    EXPECT_EQ(area.visibleRows().last(), "last");
}

TEST_F(ByteAreaTest, HexTextWrapsBetweenPairsAtTheViewWidthAndRewrapsOnResize) {
    ZeroMarkList marks;
    ConvertArea(area, marks, AreaDirection::ToHex); // the "16进制" box ticked on an empty area
    const QByteArray bytes(2000, '\x5A');
    ShowReceivedIn(area, marks, true, bytes.constData(), bytes.size());
    for (const QString& row : area.visibleRows())
        EXPECT_TRUE(row.size() % 3 == 0 && row.startsWith("5A ")) << row.toStdString();
    // Each byte becomes two digits and a blank, so 2000 bytes give 6000 characters.
    EXPECT_EQ(area.length(), 6000);
    const int cols = area.columns();
    const QStringList rows = area.visibleRows();
    // Full rows hold cols characters and the last one the remainder. With 45 columns that is 6000
    // % 45 = 15, five pairs; with 48 the division comes out even and the last row is full, which
    // the remainder 0 would not say.
    EXPECT_EQ(rows.last().size(), 6000 % cols == 0 ? cols : 6000 % cols);
    area.resize(800, 200);
    QApplication::processEvents();
    EXPECT_GT(area.columns(), cols);
    EXPECT_EQ(area.visibleRows().last().size(),
              6000 % area.columns() == 0 ? area.columns() : 6000 % area.columns());
}

// A plain append keeps what is there and cuts the new bytes: "abc" leaves room for two, so "de"
// goes in, and "h" finds none. This differs from ShowReceivedIn, which makes room by letting the
// oldest lines go.
TEST_F(ByteAreaTest, TakesNoMoreThanItsLimit) {
    area.setTextLimit(5);
    area.append("abc");
    area.append("defg");
    area.append("h");
    EXPECT_EQ(area.bytes(), "abcde");
    area.clear();
    area.append("xy");
    EXPECT_EQ(area.bytes(), "xy");
}

TEST_F(ByteAreaTest, TheMouseSelectsBytesAndCopyTakesTheSelectionOrEverything) {
    area.append("first \xE4\xB8\xAD\x01 end\r\nsecond");
    const QFontMetrics fm(area.font());
    // Positions are computed from the font: text starts 3 pixels in, each column is as wide as
    // "0", and the extra pixel in the points below puts them just inside a cell.
    const int cell = fm.horizontalAdvance(QLatin1Char('0'));
    const int row0 = fm.height() / 2 + 3;
    // Cells: "first " 0-5, the wide character 6-7, the mark 8-9, " end" 10-13.
    QTest::mousePress(area.viewport(), Qt::LeftButton, {}, QPoint(3 + 6 * cell + 1, row0));
    QTest::mouseMove(area.viewport(), QPoint(3 + 10 * cell + 1, row0));
    QTest::mouseRelease(area.viewport(), Qt::LeftButton, {}, QPoint(3 + 10 * cell + 1, row0));
    // Cells 6 and 10 happen to be bytes 6 and 10 as well: the wide character is three bytes in two
    // cells, the mark one byte in two cells, so the differences cancel out.
    EXPECT_EQ(area.selectionStart(), 6);
    EXPECT_EQ(area.selectionEnd(), 10);
    QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    // The copy holds the control character itself, not the "^A" the view draws for it.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("中\x01"));
    QTest::keyClick(&area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(area.bytes()));
}

TEST_F(ByteAreaTest, AFullAreaKeepsTheNewestLinesAndSaysAtItsTopThatOlderOnesWent) {
    area.setTextLimit(2000);
    ZeroMarkList marks;
    // The lines add up to 80 + 810 + 3000 = 3890 bytes (8, 9 and 10 bytes each by number of
    // digits), nearly twice the limit, so old ones must go.
    for (int i = 0; i < 400; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + "\r\n";
        ShowReceivedIn(area, marks, false, line.constData(), line.size());
    }
    EXPECT_TRUE(area.droppedOlder());
    EXPECT_TRUE(area.visibleRows().contains("line 399"));
    EXPECT_LE(area.length(), 2000);
    EXPECT_TRUE(area.bytes().startsWith("line ")); // the first line it holds is whole
    // The view follows the end while data arrives, so it is scrolled to the top to see the note.
    // The note takes a row of its own above the first held line and is not part of bytes().
    area.verticalScrollBar()->setValue(0);
    const QStringList top = area.visibleRows();
    ASSERT_GE(top.size(), 2);
    EXPECT_EQ(top[0], ByteArea::droppedNote());
    EXPECT_EQ(top[1], QString::fromLatin1(area.bytes().left(area.bytes().indexOf('\r'))));
    ConvertArea(area, marks, AreaDirection::ToHex); // the same data: the note stays
    EXPECT_TRUE(area.droppedOlder());
    area.clear(); // "清空显示"
    EXPECT_FALSE(area.droppedOlder());
    EXPECT_FALSE(area.visibleRows().contains(ByteArea::droppedNote()));
}

TEST_F(ByteAreaTest, AssistiveTechnologiesReadTheTextAsShownAndItsSelection) {
    ZeroMarkList marks;
    // The literal is split after the zero because a hexadecimal escape takes in all hex digits
    // that follow: "\x00B" would be one byte, 0B.
    const QByteArray received("A\x00"
                              "B \xE4\xB8\xAD\r\nnext\xFF",
                              14);
    ShowReceivedIn(area, marks, false, received.constData(), received.size());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(iface, nullptr);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    const QString shown = QString::fromUtf8("A^GB 中\nnextFF");
    EXPECT_EQ(text->characterCount(), shown.size());
    EXPECT_EQ(text->text(0, text->characterCount()), shown);
    EXPECT_EQ(iface->text(QAccessible::Value), shown);
    EXPECT_TRUE(iface->state().readOnly);
    // A selection made with the interface selects the bytes under it, and back.
    text->setSelection(0, 5, 7); // "中\n": bytes 4 to 8, the CR LF included
    // Shown characters and bytes drift apart: "^G" is two characters for one byte, 中 one for
    // three, and the line break one for CR LF. Character 5 is therefore byte 4, and character 7 is
    // byte 9.
    EXPECT_EQ(area.selectionStart(), 4);
    EXPECT_EQ(area.selectionEnd(), 9);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(5, 7));
    // What arrives later is read at the next ask; a full area says first that older data went.
    area.append("!");
    EXPECT_TRUE(text->text(0, text->characterCount()).endsWith("nextFF!"));
    area.setTextLimit(40);
    for (int i = 0; i < 20; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + "\n";
        ShowReceivedIn(area, marks, false, line.constData(), line.size());
    }
    // The twenty lines take 150 bytes against a limit of 40. In the accessible text the note is a
    // line of its own before the data, so character positions there include it.
    const QString full = text->text(0, text->characterCount());
    EXPECT_TRUE(full.startsWith(ByteArea::droppedNote() + "\nline ")) << full.toStdString();
    EXPECT_TRUE(full.endsWith("line 19\n"));
}

TEST_F(ByteAreaTest, AReceivedZeroIsNoBellAndATabIsATabInViewTextAndCopy) {
    ZeroMarkList marks;
    // With the marks at hand the area can draw a received zero as "^@" and a real 07 as "^G";
    // bytes() holds 07 for both, as the last check shows.
    area.setZeroMarks(&marks);
    const QByteArray received("A\x00"
                              "B\x07\tC",
                              6);
    ShowReceivedIn(area, marks, false, received.constData(), received.size());
    const QString shown = QStringLiteral("A^@B^G\tC");
    EXPECT_EQ(area.visibleRows().value(0), shown);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), shown);
    // Cells: A 0, ^@ 1-2, B 3, ^G 4-5, the tab up to the stop at 8, C 8.
    const int cell = QFontMetrics(area.font()).horizontalAdvance(QLatin1Char('0'));
    EXPECT_EQ(area.rectAt(5).x() - area.rectAt(0).x(), 8 * cell);
    QTest::keyClick(&area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    // The copy gives back the zero as U+0000 and the tab as a tab. The explicit length keeps the
    // expected text from ending at that zero.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringView(u"A\0B\x07\tC", 6).toString());
    EXPECT_EQ(area.bytes(), QByteArray("A\x07"
                                       "B\x07\tC"));
}

TEST_F(ByteAreaTest, TheLastByteOfAnAnswerShowsOnceTheDataPauses) {
    ZeroMarkList marks;
    // 1E shows as "^^" and 38 as the digit 8, which explains the "^^8" below. E4 starts a
    // three-byte character in UTF-8, so it cannot be shown until more bytes come or the wait is
    // given up.
    const QByteArray answer("\x01\x03\x02\x00\x1E\x38\xE4", 7);
    ShowReceivedIn(area, marks, false, answer.constData(), answer.size());
    EXPECT_EQ(area.visibleRows().value(0), "^A^C^B^G^^8"); // E4 may still begin a character
    // No more data is sent, so the event loop has to run here for the pause to be noticed; the
    // byte then shows as the invalid-byte mark "E4".
    ASSERT_TRUE(QTest::qWaitFor([&] { return !area.hasPendingTail(); }));
    EXPECT_EQ(area.visibleRows().value(0), "^A^C^B^G^^8E4");
    EXPECT_EQ(area.length(), 7);
}

// The flood: Chinese in GB18030 without a line feed, past the area's limit, with the
// characters at odd and at even offsets. Whatever the trims let go, the area keeps whole
// characters: what it holds decodes to the phrase's characters only, and shows as it decodes.
TEST_F(ByteAreaTest, AGb18030FloodPastTheLimitKeepsWholeCharacters) {
    const QString phrase = QString::fromUtf8("温度传感器数据");
    const QByteArray unit = encodeText(phrase, TextEncoding::Gb18030);
    ASSERT_EQ(unit.size(), 14);
    for (const QByteArray& lead : {QByteArray(), QByteArray("A")}) {
        SCOPED_TRACE(lead.size());
        ByteArea gb;
        gb.setEncoding(TextEncoding::Gb18030);
        gb.resize(400, 200);
        ZeroMarkList marks;
        QByteArray flood = lead;
        while (flood.size() < 1'200'000)
            flood.append(unit);
        // The odd read size splits characters between reads: 4095 = 292 × 14 + 7, so without a
        // lead byte the first read ends after the first half of the fourth character.
        for (qsizetype at = 0; at < flood.size(); at += 4095) {
            const qsizetype n = std::min<qsizetype>(4095, flood.size() - at);
            ShowReceivedIn(gb, marks, false, flood.constData() + at, n);
        }
        ASSERT_TRUE(gb.droppedOlder());
        // What the area holds must be an unbroken tail of the stream, with nothing lost or doubled
        // where reads or trims met.
        ASSERT_TRUE(flood.endsWith(gb.bytes()));
        const QString decoded = decodeText(gb.bytes(), TextEncoding::Gb18030);
        // A trim in the middle of a character would pair the halves wrongly and decode to
        // characters outside the phrase. The leading "A" is outside it too, so it must have been
        // dropped.
        for (const QChar c : decoded)
            ASSERT_TRUE(phrase.contains(c)) << int(c.unicode());
        QString shown;
        gb.lines().appendShown(shown, 0, gb.length());
        EXPECT_EQ(shown, decoded);
        EXPECT_TRUE(gb.visibleRows().last().endsWith(QString::fromUtf8("数据")));
    }
}

TEST_F(ByteAreaTest, TheKeyboardAndTheMouseSelectAsAReadOnlyEditDoes) {
    area.append("hello world\r\nsecond line");
    const QFontMetrics fm(area.font());
    const int cell = fm.horizontalAdvance(QLatin1Char('0'));
    auto at = [&](int column, int row) {
        return QPoint(3 + column * cell + 1, 3 + row * fm.height() + fm.height() / 2);
    };
    area.setFocus();
    QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, at(0, 0));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&area, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(std::pair(area.selectionStart(), area.selectionEnd()),
              std::pair(qsizetype(0), qsizetype(5)));
    QTest::keyClick(&area, Qt::Key_Down, Qt::ShiftModifier); // to "secon|d line"
    // The second line starts at byte 13, after eleven letters and CR LF, and column 5 is kept: 13
    // + 5 = 18.
    EXPECT_EQ(area.selectionEnd(), 18);
    QTest::keyClick(&area, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(area.selectionEnd(), area.length());
    QTest::keyClick(&area, Qt::Key_Home); // without Shift the selection goes
    EXPECT_EQ(area.selectionStart(), area.selectionEnd());
    EXPECT_EQ(area.cursorOffset(), 13);
    // Home left the caret at 13 with nothing selected, so a Shift click at column 3 of the first
    // row selects back from there to 3.
    QTest::mouseClick(area.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(3, 0));
    EXPECT_EQ(std::pair(area.selectionStart(), area.selectionEnd()),
              std::pair(qsizetype(3), qsizetype(13)));
    // A double click takes the word around the point: column 8 lies in "world", bytes 6 to 10.
    QTest::mouseDClick(area.viewport(), Qt::LeftButton, {}, at(8, 0));
    EXPECT_EQ(std::pair(area.selectionStart(), area.selectionEnd()),
              std::pair(qsizetype(6), qsizetype(11)));

    // The context menu: 复制 copies the selection, 全选 selects everything.
    auto chooseFromMenu = [&](const QString& item) {
        QStringList items;
        // The timer is armed before the event is sent, since items is returned right after
        // sendEvent: the callback must run while the menu is open, note its entries and close it
        // with Return. Without a menu the list stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    items << action->text();
            for (QAction* action : menu->actions())
                if (action->text() == item)
                    menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at(1, 1),
                                area.viewport()->mapToGlobal(at(1, 1)));
        QApplication::sendEvent(area.viewport(), &event);
        return items;
    };
    QApplication::clipboard()->clear();
    EXPECT_EQ(chooseFromMenu(QStringLiteral("复制(&C)")),
              (QStringList{QStringLiteral("复制(&C)"), QStringLiteral("全选(&A)")}));
    // The menu was opened over the second line, away from the selected word, and the selection
    // outlived that.
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
    chooseFromMenu(QStringLiteral("全选(&A)"));
    EXPECT_EQ(std::pair(area.selectionStart(), area.selectionEnd()),
              std::pair(qsizetype(0), area.length()));
}

// A character is drawn as itself when the area's font has it or an installed font supports its
// writing system; anything else would start a search through every font.
TEST(FontCoverage, DrawsACharacterOnlyWhereAFontIsKnownToHaveIt) {
    using W = QFontDatabase::WritingSystem;
    // The supported systems and the font's range are made up here, so the outcome does not depend
    // on the fonts installed where the test runs.
    const QSet<W> supported{W::Latin, W::Hebrew, W::SimplifiedChinese};
    const auto primaryHas = [](char32_t cp) { return cp < 0x250; };
    struct Case {
        char32_t cp;
        bool draws;
    };
    for (const Case c : {Case{U'\u00E9', true},   // é: in the area's font
                         Case{U'\u05D0', true},   // Hebrew: a font supports it
                         Case{U'\u4E2D', true},   // 中
                         Case{U'\u2103', true},   // ℃: no script of its own
                         Case{U'\u074D', false},  // Syriac: no font
                         Case{U'\u0C35', false},  // Telugu: no font
                         Case{U'\u1200', false}}) // Ethiopic: no writing system to ask for
        EXPECT_EQ(DrawsAsCharacter(c.cp, supported, primaryHas), c.draws) << unsigned(c.cp);
    // Telugu is recognized as a writing system; it is refused above because the set lacks it,
    // unlike Ethiopic, which has none to look up.
    EXPECT_EQ(WritingSystemOf(U'\u0C35'), W::Telugu);
}

// What assistive technologies read as a widget's description.
QString describedAs(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

TEST_F(ByteAreaTest, ScrolledUpTheViewStaysWhileDataArrivesAndFollowsAgainAtTheBottom) {
    ZeroMarkList marks;
    area.setTextLimit(2000);
    auto receive = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const QByteArray line = "line " + QByteArray::number(i) + "\r\n";
            ShowReceivedIn(area, marks, false, line.constData(), line.size());
        }
    };
    // These 200 lines take 1890 bytes and still fit under the limit of 2000.
    receive(0, 200);
    QScrollBar* bar = area.verticalScrollBar();
    // As described (the option off): new data brings the end back into view.
    bar->setValue(3);
    receive(200, 201);
    // The last line ends in CR LF, so the last row is empty and the newest line is the one before
    // it.
    EXPECT_EQ(area.visibleRows().value(area.visibleRows().size() - 2), "line 200");

    area.setKeepPlaceWhenScrolledUp(true);
    bar->setValue(40);
    const QString top = area.visibleRows().value(0);
    // Before this the area holds 1900 bytes; 29 lines of 10 bytes bring it past 2000 and force a
    // trim.
    receive(201, 230); // trims let older lines go, above the view's top row
    // Keeping the place means the same text at the top, not the same scroll bar value, because
    // rows above it have gone.
    EXPECT_EQ(area.visibleRows().value(0), top);
    EXPECT_TRUE(area.newDataBelow());
    EXPECT_EQ(describedAs(&area), ByteArea::newDataNote()); // the drawn note, read out
    EXPECT_TRUE(area.droppedOlder());
    // Reaching the bottom takes the note away and makes the view follow again, which the next line
    // received shows.
    bar->setValue(bar->maximum());
    EXPECT_FALSE(area.newDataBelow());
    EXPECT_EQ(describedAs(&area), QString());
    receive(230, 231);
    EXPECT_EQ(area.visibleRows().value(area.visibleRows().size() - 2), "line 230");
}

TEST_F(ByteAreaTest, CtrlFFindsTextAndHexadecimalBytesInWhatTheAreaHoldsAcrossATrim) {
    ZeroMarkList marks;
    // The first hundred lines take 1220 bytes and fit; the forty received later add 532 and force
    // a trim while the find bar is in use.
    area.setTextLimit(1400);
    auto receive = [&](const QByteArray& bytes) {
        ShowReceivedIn(area, marks, false, bytes.constData(), bytes.size());
    };
    for (int i = 0; i < 100; ++i)
        receive("poll " + QByteArray::number(i) + (i % 10 == 7 ? " ALARM\r\n" : " ok\r\n"));
    area.setFocus();
    QTest::keyClick(&area, Qt::Key_F, Qt::ControlModifier);
    FindBar* bar = area.findBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->edit()->hasFocus());
    QTest::keyClicks(bar->edit(), "ALARM");
    auto selected = [&] {
        return area.bytes().mid(area.selectionStart(), area.selectionEnd() - area.selectionStart());
    };
    auto lineOfSelection = [&] {
        const QByteArray& b = area.bytes();
        // For a match in the first line held there is no line feed before it: lastIndexOf gives
        // -1, and adding one gives the start, 0.
        const qsizetype start = b.lastIndexOf('\n', area.selectionStart()) + 1;
        return b.mid(start, b.indexOf('\r', start) - start);
    };
    QTest::keyClick(bar->edit(), Qt::Key_Return);
    EXPECT_EQ(selected(), "ALARM");
    const QByteArray first = lineOfSelection();
    QTest::keyClick(bar->edit(), Qt::Key_F3);
    const QByteArray second = lineOfSelection();
    EXPECT_NE(second, first);
    QTest::keyClick(bar->edit(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(lineOfSelection(), first);
    // A trim lets the oldest lines go; the search goes on in what the area holds.
    for (int i = 100; i < 140; ++i)
        receive("poll " + QByteArray::number(i) + (i % 10 == 7 ? " ALARM\r\n" : " ok\r\n"));
    ASSERT_TRUE(area.droppedOlder());
    // No more than 14 of the 140 lines ever carried ALARM, so twenty presses go past the last
    // match; the selection must still lie on a line that the area holds.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(bar->edit(), Qt::Key_Return);
        ASSERT_EQ(selected(), "ALARM");
        ASSERT_TRUE(lineOfSelection().endsWith("7 ALARM")) << lineOfSelection().constData();
    }
    QTest::keyClicks(bar->edit(), "zzz");
    QTest::keyClick(bar->edit(), Qt::Key_Return);
    EXPECT_EQ(bar->status(), QStringLiteral("未找到"));
    QLabel* status = nullptr;
    // The result label is picked out by its accessible name, and its description must carry the
    // result for those who cannot see it.
    for (QLabel* label : bar->findChildren<QLabel*>())
        if (label->accessibleName() == QStringLiteral("查找结果"))
            status = label;
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(describedAs(status), QStringLiteral("未找到"));
    QTest::keyClicks(bar->edit(), "z"); // a new search text clears the result
    EXPECT_EQ(describedAs(status), QString());
    QTest::keyClick(bar->edit(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());

    // Hexadecimal display: pairs, found at a pair's start.
    area.clear();
    // The small limit set for the trim is replaced first; converting the emptied area then
    // switches it to hexadecimal before data comes.
    area.setTextLimit(kHexTextLimit);
    ConvertArea(area, marks, AreaDirection::ToHex);
    const QByteArray answer("\x11\x01\x03\x02\x00\x1E", 6);
    ShowReceivedIn(area, marks, true, answer.constData(), answer.size());
    // The blanks between pairs do not count in the search: "0103" matches the five characters "01
    // 03", which start at 3, after "11 ".
    EXPECT_TRUE(area.findNext(QStringLiteral("0103"), true));
    EXPECT_EQ(selected(), "01 03");
    EXPECT_EQ(area.selectionStart(), 3);
    EXPECT_FALSE(area.findNext(QStringLiteral("03 01"), true));
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint go on to the widget, so counting changes nothing.
        return false;
    }
};

TEST_F(ByteAreaTest, ManyAppendsRepaintOnceAtTheNextFrame) {
    QTest::qWait(50); // the first show has painted
    PaintCounter counter;
    area.viewport()->installEventFilter(&counter);
    for (int i = 0; i < 200; ++i) {
        area.append(QByteArray::number(i) + "\x01\r\n");
        // Posted events are delivered after each append, but timers get no turn, so the count
        // stays 0 as long as repaints wait for a frame.
        QCoreApplication::sendPostedEvents(); // what a repaint per append would run through
    }
    EXPECT_EQ(counter.paints, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    // Anything still queued is delivered before the count is compared, so that a second repaint
    // would show up.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(area.visibleRows().contains("199^A"));
}

// 显示时间戳 and 分帧: each text line (each frame in hexadecimal) starts with the read time of
// its first byte; the bytes, the copy and the selection's offsets stay those of the data.
TEST_F(ByteAreaTest, StampsShowTheFirstBytesReadTimeAndFramesBreakWithoutBytes) {
    // In milliseconds: 3,600,000 for the hour, 120,000 for two minutes, 3,000 for the seconds, and
    // 4.
    const std::uint32_t t = 3'723'004; // 01:02:03.004
    const QString s0 = QStringLiteral("[01:02:03.004] "), s1 = QStringLiteral("[01:02:03.005] "),
                  s2 = QStringLiteral("[01:02:03.009] "), s3 = QStringLiteral("[01:02:03.040] ");
    ZeroMarkList marks;
    area.setZeroMarks(&marks);
    area.setShowStamps(true);
    FrameSplitter splitter;
    const TimedDisplay display{true, true, 10};
    // Each pair gives an offset and the read time from that byte on: "tw" starts at offset 4 and
    // came at t + 1. Row "two" keeps that time though its "o" came 4 ms later. "cd" follows after
    // 31 ms and gets a row of its own, with no byte added for the break.
    ShowTimedIn(area, marks, false, {"one\ntw", {{0, t}, {4, t + 1}}}, 0, display, splitter);
    ShowTimedIn(area, marks, false, {"o\nthree\nab", {{0, t + 5}}}, 0, display, splitter);
    ShowTimedIn(area, marks, false, {"cd", {{0, t + 36}}}, 0, display, splitter); // a new frame
    EXPECT_EQ(area.bytes(), "one\ntwo\nthree\nabcd");
    EXPECT_EQ(area.visibleRows().mid(0, 5),
              (QStringList{s0 + "one", s1 + "two", s2 + "three", s2 + "ab", s3 + "cd"}));
    area.selectAll();
    EXPECT_EQ(area.copyText(area.selectionStart(), area.selectionEnd()), "one\ntwo\nthree\nabcd");
    // The conversions carry the stamps and frames over: in hexadecimal each stamped line is a
    // frame, and back in text every line has its stamp again.
    const QStringList textRows = area.visibleRows().mid(0, 5);
    ConvertArea(area, marks, AreaDirection::ToHex);
    EXPECT_EQ(area.bytes(), "6F 6E 65 0A 74 77 6F 0A 74 68 72 65 65 0A 61 62 63 64 ");
    EXPECT_EQ(area.visibleRows().mid(0, 5),
              (QStringList{s0 + "6F 6E 65 0A ", s1 + "74 77 6F 0A ", s2 + "74 68 72 65 65 0A ",
                           s2 + "61 62 ", s3 + "63 64 "}));
    ConvertArea(area, marks, AreaDirection::ToText);
    EXPECT_EQ(area.bytes(), "one\ntwo\nthree\nabcd");
    EXPECT_EQ(area.visibleRows().mid(0, 5), textRows);
    // A click on the first character of a stamped row selects from that character.
    const QRect first = area.rectAt(0);
    // rectAt gives the character's place right of the stamp. The point is moved from its center to
    // its left edge, so the nearest offset is the one before the character.
    EXPECT_EQ(area.offsetAt(first.center() - QPoint(first.width() / 2 - 1, 0)), 0);

    ByteArea hex;
    hex.resize(600, 200);
    hex.show();
    hex.setHexLayout(true);
    hex.setShowStamps(true);
    FrameSplitter hexSplitter;
    const TimedDisplay stampsOnly{false, true, 10}; // in hexadecimal a stamp marks a frame
    // The second read time, 1 ms later, starts no row: all three bytes stand behind the first
    // stamp. The next call comes 15 ms after that and opens a new one.
    ShowTimedIn(hex, marks, true, {QByteArray("\x01\x03\x02", 3), {{0, t}, {2, t + 1}}}, 0,
                stampsOnly, hexSplitter);
    ShowTimedIn(hex, marks, true, {QByteArray("\x00\x1E", 2), {{0, t + 16}}}, 0, stampsOnly,
                hexSplitter);
    hex.beginSent(); // what the terminal sent: a stamp with an arrow
    hex.breakLine();
    // Sent bytes go through ShowReceivedIn, which takes no time, so the row is broken and the time
    // set before the bytes are added; t + 36 gives the stamp .040.
    hex.setArrivalTime(t + 36);
    ShowReceivedIn(hex, marks, true, "\x01\x06", 2);
    hex.endSent();
    EXPECT_EQ(hex.bytes(), "01 03 02 00 1E 01 06 ");
    EXPECT_EQ(hex.visibleRows().mid(0, 3),
              (QStringList{s0 + "01 03 02 ", "[01:02:03.020] 00 1E ", "[01:02:03.040] → 01 06 "}));
    hex.setShowStamps(false);
    // Hiding the stamps takes the arrow away too, but the frames keep their rows.
    EXPECT_EQ(hex.visibleRows().mid(0, 3), (QStringList{"01 03 02 ", "00 1E ", "01 06 "}));
}

} // namespace
} // namespace linkterm
