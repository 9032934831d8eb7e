/*
 * Builds a small search bar as a child of the receive area and turns its buttons and keys into
 * searches there. Both routes end in find(), which hands the typed text to the area's findNext()
 * and reports a miss in the status label. The area does the matching, selecting and highlighting;
 * the bar keeps only the text and the last result.
 */
#include "linkterm/areas/find_bar.h"

#include "linkterm/areas/byte_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace linkterm {

FindBar::FindBar(ByteArea* area) : QFrame(area), area_(area) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QStringLiteral("查找:"), this);
    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(QStringLiteral("查找"));
    edit_->setAccessibleDescription(QStringLiteral("要在接收区中查找的文字或16进制字节"));
    label->setBuddy(edit_);
    auto* previous = new QToolButton(this);
    previous->setText(QStringLiteral("上一个"));
    auto* next = new QToolButton(this);
    next->setText(QStringLiteral("下一个"));
    auto* closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("×"));
    closeButton->setAccessibleName(QStringLiteral("关闭查找"));
    status_ = new QLabel(this);
    status_->setAccessibleName(QStringLiteral("查找结果"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{label, edit_, previous, next, status_, closeButton})
        layout->addWidget(w);
    connect(previous, &QToolButton::clicked, this, [this] { find(false); });
    connect(next, &QToolButton::clicked, this, [this] { find(true); });
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    // A result belongs to the text that was searched, so editing the text clears it.
    connect(edit_, &QLineEdit::textChanged, this, [this] { showStatus(QString()); });
    edit_->installEventFilter(this);
    area_->installEventFilter(this);
    // A child that is not hidden explicitly would appear together with its parent; the bar waits
    // for open().
    hide();
}

void FindBar::place() {
    // Over the top right of the text, clear of the scroll bar.
    adjustSize();
    const QRect text = area_->viewport()->geometry();
    const int w = std::min(width(), text.width());
    // The viewport's geometry is in the area's coordinates, the same ones the bar is placed in.
    // QRect::right() is the last pixel inside: with a text 400 wide from 0 and a bar of 300, x is
    // 399 - 300 - 1 = 98, so the bar ends at 397.
    setGeometry(text.right() - w - 1, text.top() + 1, w, height());
}

void FindBar::open() {
    place();
    show();
    raise();
    edit_->setFocus();
    edit_->selectAll();
}

void FindBar::close() {
    hide();
    // An empty needle takes the match highlighting away with the bar.
    area_->setSearchHighlight({}, false);
    area_->setFocus();
}

bool FindBar::find(bool forward) {
    const bool found = area_->findNext(edit_->text(), forward);
    // An empty search text finds nothing either, but that is no result worth announcing, so the
    // status stays blank.
    showStatus(found || edit_->text().isEmpty() ? QString() : QStringLiteral("未找到"));
    return found;
}

void FindBar::showStatus(const QString& text) {
    status_->setText(text);
    // The label's accessible name says what it is for; assistive technologies read the result
    // itself as its description, and setting that announces the change.
    status_->setAccessibleDescription(text);
}

QString FindBar::status() const {
    return status_->text();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize && isVisible())
        place();
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F3:
            find(!shift);
            // Returning true ends the key here even when nothing was found, so neither the line
            // edit nor a dialog around it acts on Enter or Esc as well.
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace linkterm
