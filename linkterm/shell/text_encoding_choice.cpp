/*
 * Applies one encoding to all four areas and both menu ticks, whether it comes from a click or
 * from the start step. A click also saves it by name, and the start reads that name back or falls
 * back on the locale's charset. The areas and menu items are looked up by number each time, and
 * nothing here keeps a copy of the current choice.
 */
#include "linkterm/shell/text_encoding_choice.h"

#include "linkterm/areas/byte_area.h"
#include "linkterm/areas/send_byte_area.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"

#include "platform/charset_conversion.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"

#include <QAction>
#include <QDir>
#include <QWidget>

namespace linkterm {

namespace {

const QString kApp = QStringLiteral("linkterm");
const QString kSection = QStringLiteral("Terminal");
const QString kKey = QStringLiteral("TextEncoding");

constexpr int kReceiveAreas[] = {1011, 1018};
constexpr int kSendAreas[] = {1006, 1019};

void tickMenuItem(int id, bool on) {
    if (QWidget* dialog = MainDialog())
        if (auto* action = dialog->findChild<QAction*>(QString::number(id)))
            action->setChecked(on);
}

// Every area shows what it holds in the encoding from now on; no byte changes.
void apply(TextEncoding encoding) {
    for (int id : kReceiveAreas)
        if (auto* area = dynamic_cast<ByteArea*>(Control(id)))
            area->setEncoding(encoding);
    for (int id : kSendAreas)
        if (auto* area = dynamic_cast<SendByteArea*>(Control(id)))
            area->setEncoding(encoding);
    tickMenuItem(kUtf8MenuItem, encoding == TextEncoding::Utf8);
    tickMenuItem(kGb18030MenuItem, encoding == TextEncoding::Gb18030);
}

void choose(TextEncoding encoding) {
    // Applied before saving, so after a failed save the choice still holds for this run and only
    // the remembering is lost.
    apply(encoding);
    if (!platform::saveSetting(kApp, kSection, kKey, encodingName(encoding)))
        platform::showMessageBox(
            MainDialog(),
            QStringLiteral("设置无法保存到 %1，下次启动时将使用默认设置。")
                .arg(QDir(platform::settingsFolder()).filePath(kApp + QStringLiteral(".ini"))),
            QStringLiteral("提示"), platform::MsgIcon::Warning);
}

} // namespace

TextEncoding StartingTextEncoding() {
    // A name that encodingFromName does not accept counts as nothing remembered.
    if (const auto remembered = encodingFromName(platform::loadSetting(kApp, kSection, kKey)))
        return *remembered;
    return encodingOfCharset(platform::localeCharset());
}

void RegisterTextEncodingCommands() {
    // Runs apply and not choose, so a start writes no setting: the locale's encoding stays a
    // default until the user picks one.
    RegisterStartStep([] { apply(StartingTextEncoding()); });
    RegisterCommand(kUtf8MenuItem, [](int, int) { choose(TextEncoding::Utf8); });
    RegisterCommand(kGb18030MenuItem, [](int, int) { choose(TextEncoding::Gb18030); });
}

} // namespace linkterm
