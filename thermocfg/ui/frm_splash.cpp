#include "thermocfg/ui/frm_splash.h"

#include "platform/shell.h"
#include "thermocfg/ui/program_identity.h"
#include "thermocfg/ui/song_font.h"
#include "thermocfg/ui/splash_picture.h"
#include "thermocfg/ui/startup.h"
#include "thermocfg/ui/twips.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace thermocfg {

namespace {
constexpr int kTickMs = 100;
constexpr int kTickShowMain = 15;
constexpr int kTickClose = 20;
} // namespace

frmSplash::frmSplash(std::function<void()> showMain, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), showMain_(std::move(showMain)) {
    setObjectName(QStringLiteral("frmSplash"));
    setAccessibleName(QStringLiteral("frmSplash"));
    setFixedSize(Px(12015), Px(10680));
    // Qt lets no splash screen end the program by closing; this one does when it is the last
    // window (a click before the main window is shown).
    setAttribute(Qt::WA_QuitOnClose, true);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("picture"));
    picture_->setAccessibleName(QStringLiteral("picture"));
    picture_->setGeometry(0, 0, kSplashPictureWidth, kSplashPictureHeight);
    picture_->setPixmap(DrawSplashPicture());

    Frame1 = new QGroupBox(QStringLiteral("版权信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setAccessibleName(QStringLiteral("Frame1"));
    Frame1->setGeometry(TwipsRect(0, 9630, 12030, 1005));
    Frame1->setFont(SongFont(9));
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);

    Label1 = new QLabel(Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(QStringLiteral("Label1"));
    Label1->setGeometry(TwipsRect(135, 270, 7260, 285));
    Label1->setFont(SongFont(9));

    labURL = new QLabel(kMakerAddress, Frame1);
    labURL->setObjectName(QStringLiteral("labURL"));
    labURL->setAccessibleName(QStringLiteral("labURL"));
    labURL->setFont(SongFont(9));
    labURL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labURL->setCursor(Qt::PointingHandCursor);
    labURL->setMouseTracking(true);
    labURL->installEventFilter(this);
    // Sized to its text; right-aligned, so the right edge stays where the layout puts it.
    const QRect place = TwipsRect(5190, 540, 2160, 180);
    labURL->adjustSize();
    labURL->move(place.right() + 1 - labURL->width(), place.top());

    // Splash load.
    Label1->setText(SplashProductLine());
    // The labels carry their window names; what they show reaches assistive technologies as
    // their descriptions.
    Label1->setAccessibleDescription(Label1->text());
    labURL->setAccessibleDescription(labURL->text());

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::Form_Activate() {
    if (SplashRunning) {
        if (!Timer1->isActive())
            Timer1->start();
    } else {
        Timer1->stop();
    }
}

void frmSplash::Timer1_Timer() {
    ++SplashTicks;
    if (SplashTicks == kTickShowMain) {
        SplashRunning = false;
        // Shown from the event loop rather than from inside this tick, so that a message box
        // of the main window's load never runs the splash's later ticks inside this one.
        QTimer::singleShot(0, qApp, showMain_);
    }
    if (SplashTicks == kTickClose) {
        Timer1->stop();
        SplashTicks = 0;
        close();
    }
}

void frmSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first showing counts as an activation even where no window manager activates the
    // window (a bare X server), so the timer runs there too.
    Form_Activate();
}

void frmSplash::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmSplash::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Timer1->stop();
    close();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == labURL) {
        if (event->type() == QEvent::MouseMove) {
            QPalette palette = labURL->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
            labURL->setPalette(palette);
            return true; // handled here: it must not reach the frame, which turns it black
        } else if (event->type() == QEvent::MouseButtonPress) {
            platform::openAddress(labURL->text());
            return true;
        }
    } else if (watched == Frame1) {
        if (event->type() == QEvent::MouseMove) {
            QPalette palette = labURL->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
            labURL->setPalette(palette);
        } else if (event->type() == QEvent::MouseButtonPress) {
            // A click on the frame is not a click on the splash: it only activates it.
            Form_Activate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace thermocfg
