#pragma once
// The find bar of a receive area (Ctrl+F): a line over the area's top right where the user types
// text (or hexadecimal pairs such as "01 03" while the area shows hexadecimal); Enter and F3 find
// the next match, Shift+Enter and Shift+F3 the one before, Esc closes the bar. Matches in view
// are highlighted, the current one is selected.

#include <QFrame>

class QLabel;
class QLineEdit;

namespace linkterm {

class ByteArea;

class FindBar : public QFrame {
    Q_OBJECT
public:
    explicit FindBar(ByteArea* area);

    // Shows the bar with its text selected and the keyboard in it.
    void open();
    void close();
    // Finds the next (or previous) match of the bar's text; false when there is none.
    bool find(bool forward);
    QLineEdit* edit() const { return edit_; }
    // "" or "未找到".
    QString status() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void showStatus(const QString& text);

    ByteArea* area_;
    QLineEdit* edit_;
    QLabel* status_;
};

} // namespace linkterm
