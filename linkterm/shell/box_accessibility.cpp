#include "linkterm/shell/box_accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>
#include <QVariant>

namespace linkterm {

namespace {

constexpr const char* kClickable = "clickableBox";

// The standard interface of a box toggles its state without a click, so the box's clicked
// signal, on which the dispatch hangs, never comes. This one clicks.
class ClickingBoxAccessible : public QAccessibleWidget {
public:
    explicit ClickingBoxAccessible(QAbstractButton* box)
        : QAccessibleWidget(box, qobject_cast<QRadioButton*>(box) ? QAccessible::RadioButton
                                                                  : QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = box()->isChecked();
        s.pressed = box()->isDown();
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? box()->text().remove(QLatin1Char('&')) : name;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            if (widget()->isEnabled())
                box()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAbstractButton* box() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* clickingBoxFactory(const QString&, QObject* object) {
    auto* box = qobject_cast<QAbstractButton*>(object);
    if (!box || !box->property(kClickable).toBool())
        return nullptr;
    return new ClickingBoxAccessible(box);
}

} // namespace

void MakeBoxClickable(QAbstractButton* box) {
    // Installed once, after the application's own factories, so it is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(clickingBoxFactory);
        return true;
    }();
    (void)installed;
    box->setProperty(kClickable, true);
    // The box already announced its caption while it was built, which made and kept the
    // standard interface; let it go, so that the next query makes the clicking one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(box);
        made && !dynamic_cast<ClickingBoxAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace linkterm
