/*
 * Builds the main dialog from the control table, routes its user actions to MainDialogProc and
 * runs it from creation to confirmed exit. CreateMainDialog registers the window, creates the
 * controls, runs the start steps, measures the scale and makes the first layout, in that order.
 * From then on a resize of the client widget triggers LayoutDialog through the event filter.
 * Closing goes the other way: reject() only sends a command, and ConfirmExit runs the close steps
 * before it ends the dialog with done().
 */
#include "linkterm/shell/main_dialog.h"

#include "linkterm/shell/box_accessibility.h"
#include "linkterm/shell/control_registry.h"
#include "linkterm/shell/control_table.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dialog_font.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/ip_address_edit.h"
#include "linkterm/shell/label_buddies.h"
#include "linkterm/shell/pictures.h"
#include "linkterm/shell/receive_view_menu.h"
#include "linkterm/shell/send_tools_menu.h"
#include "linkterm/shell/socket_event_dispatch.h"
#include "linkterm/shell/text_area.h"
#include "linkterm/shell/value_static.h"

#include "platform/message_box.h"
#include "platform/socket_events.h"
#include "platform/ui_bridge.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace linkterm {

namespace {

// Stays fixed while the window is resized; each layout pass reads it.
DialogScale currentScale;

// The window holds a menu bar and a client widget below it, the parent of the table's controls.
// started_ keeps resizes from laying out controls before the scale is known.
class MainDialogWindow : public QDialog {
public:
    MainDialogWindow() {
        setObjectName(QString::number(kMainDialog));
        setWindowTitle(QStringLiteral("串口与TCP/UDP调试"));
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        setFont(DialogFont(10));
        setWindowIcon(WindowIcon());
        menu_ = new QMenuBar(this);
        menu_->setObjectName(QString::number(kMainMenu));
        client_ = new QWidget(this);
        client_->setObjectName(QStringLiteral("client"));
        client_->installEventFilter(this);
        buildMenu();
    }
    // This body runs before the QWidget base deletes the child widgets, so the registry is told to
    // forget them while they still exist. The comparison leaves another dialog's registration
    // alone.
    ~MainDialogWindow() override {
        if (MainDialog() == this)
            SetMainDialogWindow(nullptr);
        ForgetControls();
    }

    QWidget* client() const { return client_; }
    QMenuBar* menu() const { return menu_; }
    bool started() const { return started_; }
    void markStarted() { started_ = true; }

    // Esc and the title bar's close button both arrive here through QDialog. The base version is
    // not called, so the dialog stays open until done() is called.
    void reject() override { MainDialogProc(kEscOrCloseBox, kBnClicked); }

    // The window is unregistered before the base call hides it and ends exec().
    void done(int result) override {
        if (MainDialog() == this)
            SetMainDialogWindow(nullptr);
        QDialog::done(result);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        const int menuHeight = menu_->sizeHint().height();
        menu_->setGeometry(0, 0, width(), menuHeight);
        // Setting this geometry produces the client's Resize event, which eventFilter turns into a
        // layout pass.
        client_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
    }

    // Watches two kinds of object: the client widget for its size and the push buttons for Enter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == client_ && event->type() == QEvent::Resize && started_)
            LayoutDialog(this);
        // Enter presses the push button that has the focus, as in any dialog. The buttons are
        // not auto-default (the dialog would then make one of them the default that Enter in
        // any edit presses), so the focused button is pressed here.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            auto* button = qobject_cast<QPushButton*>(watched);
            // Enter on the numeric keypad carries KeypadModifier, so that one is masked out; with
            // Ctrl, Alt or Shift held the key goes on to the default handling.
            if (button && button->isEnabled() &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                button->click();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    void buildMenu() {
        // Also handed to AddReceiveViewItems, so items made there with it reach MainDialogProc
        // too.
        auto item = [this](QMenu* menu, const QString& text, int id) {
            QAction* a = menu->addAction(text);
            a->setObjectName(QString::number(id));
            // setChecked() on an action does not emit triggered, so ticking an item from code
            // sends no command.
            connect(a, &QAction::triggered, this, [id] { MainDialogProc(id, kBnClicked); });
            return a;
        };
        QMenu* file = menu_->addMenu(QStringLiteral("文件"));
        item(file, QStringLiteral("退出"), kExitMenuItem);
        QMenu* tools = menu_->addMenu(QStringLiteral("工具"));
        item(tools, QStringLiteral("Ping设备"), kPingMenuItem);
        // One of the two is ticked at every time; the start step ticks the remembered one.
        QMenu* encoding = tools->addMenu(QStringLiteral("文字编码"));
        auto* encodings = new QActionGroup(encoding);
        encodings->setExclusive(true);
        for (const auto& [text, id] : {std::pair{QStringLiteral("UTF-8"), kUtf8MenuItem},
                                       std::pair{QStringLiteral("GB18030"), kGb18030MenuItem}}) {
            QAction* a = item(encoding, text, id);
            a->setCheckable(true);
            encodings->addAction(a);
        }
        AddReceiveViewItems(tools, item);
        AddSendToolsMenu(tools);
        QMenu* help = menu_->addMenu(QStringLiteral("帮助"));
        item(help, QStringLiteral("关于"), kAboutMenuItem);
    }

    QMenuBar* menu_ = nullptr;
    QWidget* client_ = nullptr;
    bool started_ = false;
};

// A drop-down list reports a selection change only when the user picked another entry:
// choosing the entry that is already selected, or a change made by the program, reports nothing.
void connectList(QComboBox* list, int id) {
    // Shared by the handlers and the queued reset. When the user picks another entry,
    // currentIndexChanged raises the flag and activated follows in the same event, before the
    // reset can run, so the command is sent. Picking the current entry again gives activated
    // alone, with the flag down.
    auto changedByUser = std::make_shared<bool>(false);
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [list, changedByUser] {
        *changedByUser = true;
        // A change made by the program is not followed by an activation; forget it once the
        // current event is done.
        QMetaObject::invokeMethod(
            list, [changedByUser] { *changedByUser = false; }, Qt::QueuedConnection);
    });
    QObject::connect(list, &QComboBox::activated, list, [id, changedByUser] {
        if (!*changedByUser)
            return;
        *changedByUser = false;
        MainDialogProc(id, kCbnSelChange);
    });
}

// Creates the widget for one table row with the client as its parent, which therefore deletes it.
// The handlers capture the number by value, so they do not depend on the row.
QWidget* createControl(const ControlRow& row, QWidget* parent) {
    const QString text = QString::fromUtf8(row.text);
    const int id = row.id;
    // Used with the clicked signals, which setChecked() does not emit: presetting a box from code
    // sends no command.
    auto clicked = [id] { MainDialogProc(id, kBnClicked); };
    switch (row.kind) {
    case ControlKind::Frame:
        return new QGroupBox(text, parent);
    case ControlKind::Label: {
        auto* l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    }
    case ControlKind::Counter: {
        auto* l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        MarkValueStatic(l);
        return l;
    }
    case ControlKind::SunkenStatic: {
        auto* l = new QLabel(text, parent);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        MarkValueStatic(l);
        return l;
    }
    case ControlKind::DropDownList: {
        auto* c = new QComboBox(parent);
        c->setEditable(false);
        connectList(c, id);
        return c;
    }
    case ControlKind::Button: {
        auto* b = new QPushButton(text, parent);
        b->setAutoDefault(false);
        b->setDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, clicked);
        return b;
    }
    case ControlKind::CheckBox: {
        auto* b = new QCheckBox(text, parent);
        MakeBoxClickable(b);
        QObject::connect(b, &QCheckBox::clicked, b, clicked);
        return b;
    }
    case ControlKind::RadioButton: {
        auto* b = new QRadioButton(text, parent);
        // All radio buttons share one parent, so Qt's automatic exclusivity would treat them as a
        // single group and allow one tick among them all.
        b->setAutoExclusive(false);
        MakeBoxClickable(b);
        QObject::connect(b, &QRadioButton::clicked, b, clicked);
        return b;
    }
    case ControlKind::Edit:
    case ControlKind::NumberEdit: {
        auto* e = new QLineEdit(text, parent);
        // The pattern admits an empty text and sets no upper limit, so handlers have to expect
        // both.
        if (row.kind == ControlKind::NumberEdit)
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        // Unlike the lists and buttons, edits report changes made by the program as well. The text
        // from the table was set before this connection and is not reported.
        QObject::connect(e, &QLineEdit::textChanged, e, [id] { MainDialogProc(id, kEnChange); });
        return e;
    }
    case ControlKind::IpAddress: {
        auto* ip = new IpAddressEdit(parent);
        // Set before connecting, so the initial address sends no notification.
        ip->setText(text);
        QObject::connect(ip, &IpAddressEdit::textChanged, ip,
                         [id] { MainDialogProc(id, kEnChange); });
        return ip;
    }
    case ControlKind::ReceiveArea:
        return CreateTextArea(parent, id, true);
    case ControlKind::SendArea:
        return CreateTextArea(parent, id, false);
    case ControlKind::Picture: {
        auto* l = new QLabel(parent);
        l->setPixmap(LogoBitmap());
        return l;
    }
    }
    // A kind the switch does not handle gets a plain widget, so the caller always has something to
    // name and register.
    return new QWidget(parent);
}

void buildControls(MainDialogWindow* dialog) {
    // The table's order matters: Qt's default tab order follows creation, and later siblings are
    // stacked above earlier ones, so a frame has to precede the controls inside it.
    for (const ControlRow& row : MainDialogControls()) {
        QWidget* w = createControl(row, dialog->client());
        w->setObjectName(QString::number(row.id));
        w->setAccessibleName(QString::fromUtf8(row.accessibleName));
        if (row.kind == ControlKind::Button)
            w->installEventFilter(dialog);
        RegisterControl(row.id, w);
    }
    // Each list row has to name a drop-down list created above. Filling one selects its first
    // entry and then the preset; neither is an activation, so no command is sent.
    for (const ListRow& list : MainDialogLists()) {
        auto* c = qobject_cast<QComboBox*>(Control(list.id));
        for (const char* entry : list.entries)
            c->addItem(QString::fromUtf8(entry));
        c->setCurrentIndex(list.selected);
    }
    LinkLabelsToTheirControls();
}

// MainDialogWindow has no Q_OBJECT macro, so qobject_cast cannot be used for it. Null or another
// kind of widget gives null.
MainDialogWindow* asMainDialog(QWidget* dialog) {
    return dynamic_cast<MainDialogWindow*>(dialog);
}

} // namespace

QWidget* ClientArea(QWidget* dialog) {
    MainDialogWindow* d = asMainDialog(dialog);
    return d ? d->client() : nullptr;
}

// Has to run while the client still has the template's size; after a resize the factors would come
// from the wrong dimensions.
void MeasureDialogScale(QWidget* dialog) {
    const QWidget* client = ClientArea(dialog);
    if (client)
        currentScale = MeasureDialogScale(client->width(), client->height());
}

DialogScale CurrentDialogScale() {
    return currentScale;
}

// Runs once at start and again at each client resize. Numbers without a registered control are
// skipped.
void LayoutDialog(QWidget* dialog) {
    QWidget* client = ClientArea(dialog);
    if (!client)
        return;
    for (const Placement& p :
         ComputeDialogLayout(client->width(), client->height(), currentScale)) {
        QWidget* w = Control(p.id);
        if (!w)
            continue;
        if (p.id == kLogoControl) {
            // The logo takes its bitmap at every pass; the bitmap it held before is released
            // with the pixmap it replaces.
            auto* logo = static_cast<QLabel*>(w);
            logo->setPixmap(LogoBitmap());
            logo->show();
        }
        int width = std::max(0, p.rect.width);
        // A box's caption drawn in this system's face may need a few pixels more than its
        // template gives; every check box and radio button has room to its right.
        if (auto* box = qobject_cast<QAbstractButton*>(w); box && !qobject_cast<QPushButton*>(w))
            width = std::max(width, box->sizeHint().width());
        w->setGeometry(p.rect.x, p.rect.y, width, std::max(0, p.rect.height));
    }
    client->update();
}

std::unique_ptr<QDialog> CreateMainDialog() {
    // Closing a dialog closes the bridge, so it is opened again for each new one.
    platform::reopenUiBridge();
    auto dialog = std::make_unique<MainDialogWindow>();
    // Registered before the controls are built, so code reached from their signals can already
    // find the window.
    SetMainDialogWindow(dialog.get());
    buildControls(dialog.get());

    // The template's size, in the units of the dialog's font, is the client area.
    const QSize clientSize =
        TemplateUnitsToPixels(dialog->font(), kTemplateWidthUnits, kTemplateHeightUnits);
    const int menuHeight = dialog->menu()->sizeHint().height();
    dialog->resize(clientSize.width(), clientSize.height() + menuHeight);
    // A hidden widget gets its resize event only when shown, so resizeEvent has not placed the
    // client yet. Without this line the scale would be measured from the wrong size.
    dialog->client()->setGeometry(0, menuHeight, clientSize.width(), clientSize.height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out task bars and docks. In 1920 by 1040 from the origin the
        // centre is (959, 519), so a 1000 by 700 dialog goes to (459, 169).
        const QRect area = screen->availableGeometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }

    // Socket events reach the dialog on the user-interface thread, in order with the commands.
    platform::setSocketEventReceiver(dialog.get(), [](int socket, int event, int error) {
        DispatchSocketEvent(socket, event, error);
    });

    RunStartSteps();
    MeasureDialogScale(dialog.get());
    LayoutDialog(dialog.get());
    // Comes last because eventFilter may call LayoutDialog from here on, which needs the measured
    // scale.
    dialog->markStarted();
    if (QWidget* adapters = Control(1121))
        adapters->setFocus();
    return dialog;
}

int RunMainDialog() {
    std::unique_ptr<QDialog> dialog = CreateMainDialog();
    dialog->exec();
    // Covers a dialog that ended by a path other than ConfirmExit, which closes the bridge itself.
    // The dialog's result is not passed on; the return value is 0 either way.
    platform::closeUiBridge();
    return 0;
}

// Any answer but Yes leaves everything running. After Yes the order matters: the bridge closes,
// the close steps run, socket events shut down and the dialog ends last, so the steps still have
// the window and its controls.
void ConfirmExit() {
    if (platform::showMessageBox(MainDialog(), QStringLiteral("确定要退出吗？"),
                                 QStringLiteral("提示"), platform::MsgIcon::Warning,
                                 platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes)
        return;
    auto* dialog = qobject_cast<QDialog*>(MainDialog());
    // Workers waiting for the window are let go first, so that no close step can wait for a
    // worker that waits for the window.
    platform::closeUiBridge();
    RunCloseSteps();
    platform::shutdownSocketEvents();
    // done() is called directly because reject() would only dispatch another command.
    if (dialog)
        dialog->done(2);
}

} // namespace linkterm
