#pragma once
// The IPv4 address control: four fields of 0 to 255 between dots. Typing a dot or the third
// digit moves to the next field; Backspace in an empty field moves back.

#include <QFrame>
#include <QString>

#include <array>
#include <cstdint>

class QLineEdit;

namespace linkterm {

class IpAddressEdit : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // "a.b.c.d"; empty fields stay empty ("192..1.").
    QString text() const;
    // Takes a dotted address; missing or invalid fields are left empty.
    void setText(const QString& text);
    void clear();
    int filledFieldCount() const;
    // The address in host byte order, empty fields as 0 (0 when all are empty).
    std::uint32_t address() const;
    void setAddress(std::uint32_t hostOrder);

    QLineEdit* field(int index) const { return fields_[index]; }

signals:
    void textChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrangeFields();
    std::array<QLineEdit*, 4> fields_{};
    std::array<QWidget*, 3> dots_{};
    // The field that three typed digits just moved the focus to: a dot typed next only confirms
    // that move, as a user who types the whole address with its dots expects.
    int advancedTo_ = -1;
};

} // namespace linkterm
