/*
 * Shows a small modal box with the logo, the company name and its web address, and ties it to a
 * menu command. The command opens the box over the main dialog; the constructor lays everything
 * out in template units measured in the box's own font. The button, Esc and the close box all end
 * in the same result code.
 */
#include "linkterm/shell/about_dialog.h"

#include "linkterm/shell/controls.h"
#include "linkterm/shell/dialog_font.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/pictures.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace linkterm {

// The header's extern declarations give these const pointers external linkage; a namespace-scope
// const would otherwise be private to this file. The labels decode the bytes as UTF-8.
const char* const kCompanyName = "远航测控技术有限公司";
const char* const kCompanyWebAddress = "http://www.example.com";

namespace {

class AboutDialog : public QDialog {
public:
    explicit AboutDialog(QWidget* owner) : QDialog(owner) {
        setObjectName(QStringLiteral("111"));
        setWindowTitle(QStringLiteral("关于"));
        setFont(DialogFont(12));
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setModal(true);
        // Read only after setFont, because each px call below measures its units in this font.
        const QFont f = font();
        auto px = [&](int x, int y, int w, int h) {
            const QSize pos = TemplateUnitsToPixels(f, x, y);
            const QSize size = TemplateUnitsToPixels(f, w, h);
            return QRect(QPoint(pos.width(), pos.height()), size);
        };
        // With base units of 8 x 16 pixels, for example, 195 x 89 units become 390 x 178 pixels.
        setFixedSize(TemplateUnitsToPixels(f, 195, 89));

        auto* frame = new QGroupBox(this);
        frame->setAccessibleName(QStringLiteral("关于"));
        frame->setGeometry(px(7, 4, 181, 58));

        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("114"));
        picture->setAccessibleName(QStringLiteral("标志图片"));
        picture->setPixmap(LogoBitmap());
        const QRect pictureCell = px(14, 14, 40, 36);
        picture->setGeometry(QRect(QPoint(0, 0), QSize(56, 30)));
        // Half the label's 56 x 30 pixels is taken from the cell's centre, so the picture keeps
        // its pixel size while its cell follows the font.
        picture->move(pictureCell.center() - QPoint(28, 15));

        auto* company = new QLabel(QString::fromUtf8(kCompanyName), this);
        company->setAccessibleName(QStringLiteral("公司名称"));
        company->setGeometry(px(62, 16, 122, 14));

        auto* web = new QLabel(QString::fromUtf8(kCompanyWebAddress), this);
        web->setAccessibleName(QStringLiteral("网址"));
        web->setTextInteractionFlags(Qt::TextSelectableByMouse);
        web->setGeometry(px(62, 36, 122, 14));

        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QString::number(kAboutOkButton));
        ok->setAccessibleName(QStringLiteral("确定"));
        ok->setDefault(true);
        ok->setGeometry(px(72, 68, 50, 14));
        // QDialog's accept would return 1; done(2) makes the button agree with reject.
        connect(ok, &QPushButton::clicked, this, [this] { done(2); });
    }

    void reject() override { done(2); } // Esc and the close box
};

} // namespace

int RunAboutDialog(QWidget* owner) {
    AboutDialog dialog(owner);
    if (owner) {
        const QRect area = owner->frameGeometry();
        // The constructor has already fixed the size, so the box can be centred before it is
        // shown.
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    return dialog.exec();
}

void RegisterAboutCommand() {
    RegisterCommand(kAboutMenuItem, [](int, int) { RunAboutDialog(MainDialog()); });
}

} // namespace linkterm
