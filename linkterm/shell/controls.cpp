/*
 * Gives any thread access to the main dialog's widgets by number. The dialog fills a registry as
 * it builds its controls; each accessor then moves to the user-interface thread, looks the widget
 * up there, casts it to the kind it needs and reads or changes it. A missing widget or a wrong
 * kind gives a neutral value or no action. Worker calls block until the user-interface thread has
 * run them, so the caller must hold no lock that thread may be waiting for.
 */
#include "linkterm/shell/controls.h"
#include "linkterm/shell/control_registry.h"
#include "linkterm/shell/value_static.h"

#include "platform/ui_bridge.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <unordered_map>

namespace linkterm {

namespace {

// Touched on the user-interface thread only, hence no lock. QPointer turns null when its widget is
// destroyed, so a stale entry reads as missing instead of dangling.
std::unordered_map<int, QPointer<QWidget>>& registry() {
    static std::unordered_map<int, QPointer<QWidget>> map;
    return map;
}

// Atomic because MainDialog may be called from a worker; this protects the pointer, not the widget
// behind it.
std::atomic<QWidget*> mainDialog{nullptr};

bool onUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Runs f on the user-interface thread, from any thread; fallback when the window is gone.
template <class R, class F> R onUi(R fallback, F f) {
    // Runs directly here, since queueing to the own thread and waiting for it could never finish.
    if (onUiThread())
        return f();
    // Keeps the fallback if the bridge returns without having run f.
    R result = fallback;
    platform::runOnUiThread([&] { result = f(); });
    return result;
}

template <class F> void onUi(F f) {
    if (onUiThread())
        f();
    else
        platform::runOnUiThread(f);
}

QString textOf(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return t->toPlainText();
    // Other areas and controls: their plain text or text property.
    const QVariant plain = w->property("plainText");
    // A widget with neither property yields an invalid QVariant, which reads as an empty string.
    return plain.isValid() ? plain.toString() : w->property("text").toString();
}

void setTextOf(QWidget* w, const QString& text) {
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A list that cannot be edited takes only text it already contains; any other text leaves
        // the selection unchanged.
        if (c->isEditable())
            c->setEditText(text);
        else if (const int i = c->findText(text); i >= 0)
            c->setCurrentIndex(i);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // A caption that changes says what a press does now: a button named by its caption
        // keeps the name in step, one named by its purpose ("网络发送") reads the caption as
        // its description.
        if (b->accessibleName() == b->text())
            b->setAccessibleName(text);
        else
            b->setAccessibleDescription(text);
        // Set last, because the comparison above needs the old caption.
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        SetStaticText(l, text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        t->setPlainText(text);
    } else if (w->property("plainText").isValid()) {
        w->setProperty("plainText", text);
    } else {
        w->setProperty("text", text);
    }
}

} // namespace

void RegisterControl(int id, QWidget* widget) {
    registry()[id] = widget;
}

void SetMainDialogWindow(QWidget* dialog) {
    mainDialog.store(dialog);
}

void ForgetControls() {
    registry().clear();
}

QWidget* Control(int id) {
    // A direct call from a worker gets nullptr even for a registered number; the accessors below
    // call this from inside onUi, where the check passes.
    if (!onUiThread())
        return nullptr;
    const auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second.data();
}

QWidget* MainDialog() {
    return mainDialog.load();
}

QString GetControlText(int id) {
    return onUi(QString(), [id] {
        QWidget* w = Control(id);
        return w ? textOf(w) : QString();
    });
}

void SetControlText(int id, const QString& text) {
    // Capturing text by reference is sound only because the call waits until the lambda has run.
    onUi([id, &text] {
        if (QWidget* w = Control(id))
            setTextOf(w, text);
    });
}

bool IsControlChecked(int id) {
    return onUi(false, [id] {
        auto* b = qobject_cast<QAbstractButton*>(Control(id));
        return b && b->isChecked();
    });
}

// setChecked emits toggled but not clicked, so handlers that hang on clicked do not run for a
// state set here.
void SetControlChecked(int id, bool checked) {
    onUi([id, checked] {
        if (auto* b = qobject_cast<QAbstractButton*>(Control(id)))
            b->setChecked(checked);
    });
}

void EnableControl(int id, bool enabled) {
    onUi([id, enabled] {
        if (QWidget* w = Control(id))
            w->setEnabled(enabled);
    });
}

bool IsControlEnabled(int id) {
    // The control's own state, as the system keeps it per control (not its parent's).
    return onUi(false, [id] {
        QWidget* w = Control(id);
        return w && !w->testAttribute(Qt::WA_Disabled);
    });
}

// -1 stands both for an empty selection and for a number that is not a combo box.
int GetListSelection(int id) {
    return onUi(-1, [id] {
        auto* c = qobject_cast<QComboBox*>(Control(id));
        return c ? c->currentIndex() : -1;
    });
}

void SetListSelection(int id, int index) {
    onUi([id, index] {
        if (auto* c = qobject_cast<QComboBox*>(Control(id)))
            c->setCurrentIndex(index);
    });
}

void ClearList(int id) {
    onUi([id] {
        if (auto* c = qobject_cast<QComboBox*>(Control(id)))
            c->clear();
    });
}

// Qt selects the first entry added to an empty combo box that has no placeholder text, so
// refilling after ClearList can move the selection from -1 to 0.
void AddListEntry(int id, const QString& text) {
    onUi([id, &text] {
        if (auto* c = qobject_cast<QComboBox*>(Control(id)))
            c->addItem(text);
    });
}

int GetListCount(int id) {
    return onUi(0, [id] {
        auto* c = qobject_cast<QComboBox*>(Control(id));
        return c ? c->count() : 0;
    });
}

} // namespace linkterm
