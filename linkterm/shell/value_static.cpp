/*
 * Marks a label through a dynamic property, so no subclass is needed, and from then on keeps its
 * accessible description equal to its text on each SetStaticText.
 */
#include "linkterm/shell/value_static.h"

#include <QLabel>
#include <QVariant>

namespace linkterm {

namespace {

constexpr const char* kShowsValue = "showsValue";

// Setting the description announces its change to assistive technologies itself.
void showValue(QLabel* label, const QString& text) {
    label->setAccessibleDescription(text);
}

} // namespace

void MarkValueStatic(QLabel* label) {
    label->setProperty(kShowsValue, true);
    // Copies the present text now, because the description would otherwise lag until the next
    // SetStaticText.
    showValue(label, label->text());
}

bool IsValueStatic(const QLabel* label) {
    // A label never marked has no such property, and the invalid QVariant reads as false.
    return label->property(kShowsValue).toBool();
}

void SetStaticText(QLabel* label, const QString& text) {
    label->setText(text);
    if (IsValueStatic(label))
        showValue(label, text);
}

} // namespace linkterm
