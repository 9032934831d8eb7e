/*
 * Builds an address control from four line edits and three dot labels laid out by hand. Typed
 * digits pass through each field's validator, while an event filter on the fields handles the keys
 * that cross from one field to the next. The two meet in advancedTo_, which the third digit sets
 * and the next key press clears. The text and number accessors work on the fields directly, so the
 * fields are the only store of the address.
 */
#include "linkterm/shell/ip_address_edit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStringList>

namespace linkterm {

IpAddressEdit::IpAddressEdit(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    // The optional group accepts an empty field. Leading zeros are refused: "7" passes, "07" does
    // not, and neither does "256".
    auto* validator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)?$")), this);
    for (int i = 0; i < 4; ++i) {
        auto* f = new QLineEdit(this);
        f->setFrame(false);
        f->setAlignment(Qt::AlignCenter);
        f->setMaxLength(3);
        f->setValidator(validator);
        f->setTextMargins(0, 0, 0, 0);
        f->setContentsMargins(0, 0, 0, 0);
        f->installEventFilter(this);
        f->setAccessibleName(QStringLiteral("第%1段").arg(i + 1));
        connect(f, &QLineEdit::textChanged, this, &IpAddressEdit::textChanged);
        // textEdited comes from user edits only, so filling the fields with setText() moves no
        // focus.
        connect(f, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            if (t.size() == 3 && i < 3) {
                advancedTo_ = i + 1;
                fields_[i + 1]->setFocus();
                fields_[i + 1]->selectAll();
            }
        });
        fields_[i] = f;
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            dots_[i] = dot;
        }
    }
    setFocusProxy(fields_[0]);
    // The address is the control's value: assistive technologies read it as the description,
    // which follows every change (the name stays what the control is for).
    connect(this, &IpAddressEdit::textChanged, this,
            [this] { setAccessibleDescription(filledFieldCount() ? text() : QString()); });
}

// With all fields empty this still gives "...", so filledFieldCount() is the test for an empty
// address.
QString IpAddressEdit::text() const {
    QStringList parts;
    for (const QLineEdit* f : fields_)
        parts << f->text();
    return parts.join(QLatin1Char('.'));
}

void IpAddressEdit::setText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        QString part = i < parts.size() ? parts[i].trimmed() : QString();
        int pos = 0;
        // QLineEdit::setText() bypasses the validator, so each part is checked here. "300.1.2"
        // leaves the first and last fields empty; parts after the fourth are ignored.
        if (fields_[i]->validator()->validate(part, pos) != QValidator::Acceptable)
            part.clear();
        fields_[i]->setText(part);
    }
}

void IpAddressEdit::clear() {
    for (QLineEdit* f : fields_)
        f->clear();
}

int IpAddressEdit::filledFieldCount() const {
    int n = 0;
    for (const QLineEdit* f : fields_)
        n += f->text().isEmpty() ? 0 : 1;
    return n;
}

std::uint32_t IpAddressEdit::address() const {
    std::uint32_t a = 0;
    for (const QLineEdit* f : fields_)
        a = (a << 8) | (f->text().toUInt() & 0xFF);
    return a;
}

// Address 0 writes "0" into each field, which counts as four filled fields, unlike clear().
void IpAddressEdit::setAddress(std::uint32_t hostOrder) {
    for (int i = 0; i < 4; ++i)
        fields_[i]->setText(QString::number((hostOrder >> (8 * (3 - i))) & 0xFF));
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    int index = -1;
    for (int i = 0; i < 4; ++i)
        if (fields_[i] == watched)
            index = i;
    if (index < 0)
        return QFrame::eventFilter(watched, event);
    QLineEdit* f = fields_[index];
    // Read and cleared on each key press, before the field sees the key. After "192" a dot is
    // swallowed because the focus has already moved; after "192" and "1" the flag is gone and the
    // dot moves on.
    const bool justAdvanced = advancedTo_ == index;
    advancedTo_ = -1;
    if (key->text() == QLatin1String(".") || key->key() == Qt::Key_Space) {
        if (justAdvanced)
            return true;
        if (index < 3 && !f->text().isEmpty()) {
            fields_[index + 1]->setFocus();
            fields_[index + 1]->selectAll();
        }
        // The key is consumed even when no move follows, as in an empty or the last field.
        return true;
    }
    // Moves to the end of the previous field without deleting; the next Backspace deletes there.
    if (key->key() == Qt::Key_Backspace && f->cursorPosition() == 0 && !f->hasSelectedText() &&
        index > 0) {
        QLineEdit* prev = fields_[index - 1];
        prev->setFocus();
        prev->setCursorPosition(prev->text().size());
        return true;
    }
    if (key->key() == Qt::Key_Right && f->cursorPosition() == f->text().size() && index < 3) {
        fields_[index + 1]->setFocus();
        fields_[index + 1]->setCursorPosition(0);
        return true;
    }
    if (key->key() == Qt::Key_Left && f->cursorPosition() == 0 && index > 0) {
        fields_[index - 1]->setFocus();
        fields_[index - 1]->setCursorPosition(fields_[index - 1]->text().size());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void IpAddressEdit::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    arrangeFields();
}

void IpAddressEdit::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        setBackgroundRole(isEnabled() ? QPalette::Base : QPalette::Window);
}

void IpAddressEdit::arrangeFields() {
    const QRect inner = contentsRect();
    const int dotWidth = std::max(3, fontMetrics().horizontalAdvance(QLatin1Char('.')) + 1);
    // Rounding down leaves spare pixels at the right: 150 pixels with dots of 3 give fields of
    // (150 - 9) / 4 = 35 and one pixel over. The lower bound keeps a very narrow control from
    // getting negative widths.
    const int fieldWidth = std::max(1, (inner.width() - 3 * dotWidth) / 4);
    int x = inner.left();
    for (int i = 0; i < 4; ++i) {
        fields_[i]->setGeometry(x, inner.top(), fieldWidth, inner.height());
        x += fieldWidth;
        if (i < 3) {
            dots_[i]->setGeometry(x, inner.top(), dotWidth, inner.height());
            x += dotWidth;
        }
    }
}

} // namespace linkterm
