#include "linkterm/shell/value_static.h"

#include <QAccessible>
#include <QLabel>
#include <QVariant>

namespace linkterm {

namespace {

constexpr const char* kShowsValue = "showsValue";

void showValue(QLabel* label, const QString& text) {
    if (label->accessibleDescription() == text)
        return;
    label->setAccessibleDescription(text);
    QAccessibleEvent changed(label, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace

void MarkValueStatic(QLabel* label) {
    label->setProperty(kShowsValue, true);
    showValue(label, label->text());
}

bool IsValueStatic(const QLabel* label) {
    return label->property(kShowsValue).toBool();
}

void SetStaticText(QLabel* label, const QString& text) {
    label->setText(text);
    if (IsValueStatic(label))
        showValue(label, text);
}

} // namespace linkterm
