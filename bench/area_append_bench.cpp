// Appending 3 MB of hexadecimal text to a receive area in the display step's batches: the
// byte-holding area against a plain text widget doing the same in the same run. The plain
// widget gets a time budget; when it runs out, its figures are for what it managed and the
// report says so.

#include "linkterm/areas/byte_area.h"
#include "linkterm/datapath/receive_display.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Result {
    qint64 totalNs = 0;
    qint64 longestNs = 0;
    qsizetype characters = 0;
    bool finished = true;
};

// The chunks a receive thread hands over: 512 bytes each, 1 MB in all, 3 MB of text.
constexpr int kChunk = 512;
constexpr qsizetype kBytes = 1024 * 1024;

QByteArray chunkAt(qsizetype offset) {
    QByteArray c(kChunk, '\0');
    for (int i = 0; i < kChunk; ++i)
        c[i] = static_cast<char>((offset + i) * 31);
    return c;
}

Result appendToByteArea(bool paint) {
    linkterm::ByteArea area;
    area.setTextLimit(linkterm::kHexTextLimit);
    area.resize(900, 400);
    area.show();
    QApplication::processEvents();
    linkterm::ZeroMarkList marks;
    Result r;
    for (qsizetype done = 0; done < kBytes; done += kChunk) {
        const QByteArray c = chunkAt(done);
        QElapsedTimer t;
        t.start();
        linkterm::ShowReceivedIn(area, marks, true, c.constData(), c.size());
        if (paint)
            area.repaint(); // the view is painted after every chunk, as a user would see it
        const qint64 ns = t.nsecsElapsed();
        r.totalNs += ns;
        r.longestNs = std::max(r.longestNs, ns);
    }
    r.characters = area.length();
    return r;
}

// The same batches, each appended the way an edit control takes them: at the end, replacing
// the empty selection.
class PlainArea : public linkterm::AreaText {
public:
    explicit PlainArea(QPlainTextEdit& edit) : edit_(edit) {}
    qsizetype length() const override { return length_; }
    QByteArray bytes() const override { return edit_.toPlainText().toLatin1(); }
    void clear() override { edit_.clear(); }
    void append(const QByteArray& b) override {
        QTextCursor cursor(edit_.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString::fromLatin1(b));
        edit_.setTextCursor(cursor);
        edit_.ensureCursorVisible();
        length_ += b.size();
    }
    void setTextLimit(qsizetype) override {}
    qsizetype textLimit() const override { return linkterm::kHexTextLimit; }

private:
    QPlainTextEdit& edit_;
    qsizetype length_ = 0;
};

Result appendToPlainEdit(qint64 budgetNs) {
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setUndoRedoEnabled(false);
    edit.resize(900, 400);
    edit.show();
    QApplication::processEvents();
    PlainArea area(edit);
    linkterm::ZeroMarkList marks;
    Result r;
    for (qsizetype done = 0; done < kBytes; done += kChunk) {
        if (r.totalNs > budgetNs) {
            r.finished = false;
            break;
        }
        const QByteArray c = chunkAt(done);
        QElapsedTimer t;
        t.start();
        linkterm::ShowReceivedIn(area, marks, true, c.constData(), c.size());
        edit.viewport()->repaint();
        const qint64 ns = t.nsecsElapsed();
        r.totalNs += ns;
        r.longestNs = std::max(r.longestNs, ns);
    }
    r.characters = area.length();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const qint64 budgetNs = static_cast<qint64>(argc > 1 ? std::atof(argv[1]) : 60.0) * 1000000000;

    const Result fast = appendToByteArea(true);
    const Result unpainted = appendToByteArea(false);
    const Result plain = appendToPlainEdit(budgetNs);
    const auto ms = [](qint64 ns) { return static_cast<double>(ns) / 1e6; };
    std::printf("byte area:  %zd characters in %.1f ms, longest append %.3f ms\n",
                static_cast<ssize_t>(fast.characters), ms(fast.totalNs), ms(fast.longestNs));
    std::printf("byte area without painting: %.1f ms, longest append %.3f ms\n",
                ms(unpainted.totalNs), ms(unpainted.longestNs));
    std::printf("plain edit: %zd characters in %.1f ms, longest append %.3f ms%s\n",
                static_cast<ssize_t>(plain.characters), ms(plain.totalNs), ms(plain.longestNs),
                plain.finished ? "" : " (stopped at the time budget)");
    const double fastPerChar = static_cast<double>(fast.totalNs) / fast.characters;
    const double plainPerChar = static_cast<double>(plain.totalNs) / plain.characters;
    std::printf("ratio (plain / byte area, per character appended): %.1f\n",
                plainPerChar / fastPerChar);
    if (!plain.finished)
        std::printf("the plain edit's time for the whole 3 MB would be at least %.0f ms (it grows "
                    "faster than linearly)\n",
                    plainPerChar * fast.characters / 1e6);
    return 0;
}
