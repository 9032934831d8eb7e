#include "platform/file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace platform;

namespace {

const QStringList kFilters{QStringLiteral("Text Files(*.txt)"), QStringLiteral("All Files(*.*)")};

// Runs step on the file dialog once it is open; fails a test whose dialog asks anything more
// (a box about overwriting), closing that box so the run goes on.
void whenDialogOpens(const std::function<void(QFileDialog&)>& step) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ADD_FAILURE() << "the dialog asked: " << box->text().toStdString();
            box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal);
                   dialog && dialog->isVisible() && !poll->property("done").toBool()) {
            poll->setProperty("done", true);
            step(*dialog);
        } else if (!modal && poll->property("done").toBool()) {
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// Types a name into the dialog's name field and presses its accept button, as a user does (the
// field is read against the dialog's folder; a full path needs no folder).
void typeAndAccept(QFileDialog& d, const QString& name) {
    auto* field = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
    static_cast<QDialog&>(d).accept();
}

std::string shown(const std::optional<QString>& path) {
    return path ? path->toStdString() : "(cancelled)";
}

} // namespace

TEST(FileDialog, RecorderNotesEachRequestAndAnswersFromItsScript) {
    FileDialogRecorder rec;
    rec.script({QStringLiteral("/tmp/a.txt"), std::nullopt});
    EXPECT_EQ(chooseFile({nullptr, FileDialogKind::Save, kFilters, "txt"}), "/tmp/a.txt");
    EXPECT_EQ(chooseFile({nullptr, FileDialogKind::Open, kFilters, "txt"}), std::nullopt);
    EXPECT_EQ(chooseFile({nullptr, FileDialogKind::Open, kFilters, "txt"}), std::nullopt);
    const auto shown = rec.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, FileDialogKind::Save);
    EXPECT_EQ(shown[1].filters, kFilters);
}

TEST(FileDialog, TheSaveDialogAddsTheDefaultExtensionAndTakesAnExistingFileWithoutAsking) {
    QTemporaryDir dir;
    QWidget owner;
    owner.show();
    QWidget* seenParent = nullptr;
    whenDialogOpens([&](QFileDialog& d) {
        seenParent = d.parentWidget();
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d.nameFilters(), kFilters);
        EXPECT_EQ(d.selectedNameFilter(), kFilters.first());
        typeAndAccept(d, dir.filePath(QStringLiteral("记录")));
    });
    const auto typed = chooseFile({&owner, FileDialogKind::Save, kFilters, "txt"});
    EXPECT_EQ(seenParent, &owner);
    EXPECT_EQ(shown(typed), dir.filePath(QStringLiteral("记录.txt")).toStdString());

    QFile existing(dir.filePath("old.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    whenDialogOpens([&](QFileDialog& d) { typeAndAccept(d, existing.fileName()); });
    EXPECT_EQ(shown(chooseFile({&owner, FileDialogKind::Save, kFilters, "txt"})),
              existing.fileName().toStdString());

    whenDialogOpens([](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(chooseFile({&owner, FileDialogKind::Save, kFilters, "txt"}), std::nullopt);
}

// The open dialog hands over a name even when no such file exists: opening it, and the message
// when that fails, are the caller's part.
TEST(FileDialog, TheOpenDialogTakesTheNameOfAMissingFile) {
    QTemporaryDir dir;
    whenDialogOpens([&](QFileDialog& d) {
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        typeAndAccept(d, dir.filePath("missing.bin"));
    });
    EXPECT_EQ(shown(chooseFile({nullptr, FileDialogKind::Open, kFilters, "txt"})),
              dir.filePath("missing.bin").toStdString());
}

// A name without an extension is a file like any other: the user can see it under
// "All Files(*.*)" and choose it, and the extension is never added to a name that exists.
TEST(FileDialog, AFileWithoutAnExtensionIsListedAndTakenAsNamed) {
    QTemporaryDir dir;
    for (const char* name : {"noext", "noext.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    bool listed = false;
    whenDialogOpens([&](QFileDialog& d) {
        d.setDirectory(dir.path());
        auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* view = d.findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_TRUE(types && view);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down); // the user picks "All Files(*.*)"
        EXPECT_EQ(d.selectedNameFilter(), kFilters[1]);
        auto* poll = new QTimer(&d);
        QObject::connect(poll, &QTimer::timeout, [&d, view, poll, &listed, &dir] {
            const QModelIndex root = view->rootIndex();
            QAbstractItemModel* m = view->model();
            for (int row = 0; row < m->rowCount(root); ++row)
                listed = listed || m->index(row, 0, root).data().toString() == "noext";
            const int tries = poll->property("tries").toInt() + 1;
            poll->setProperty("tries", tries);
            if (listed || tries > 1000) { // a watchdog, not a measure: the listing is threaded
                poll->stop();
                typeAndAccept(d, dir.filePath("noext"));
            }
        });
        poll->start(10);
    });
    EXPECT_EQ(shown(chooseFile({nullptr, FileDialogKind::Open, kFilters, "txt"})),
              dir.filePath("noext").toStdString());
    EXPECT_TRUE(listed) << "a file without an extension is not listed under All Files(*.*)";

    // Saving: an existing name without an extension is the file; a new one gets ".txt".
    for (const auto& [typed, expected] :
         {std::pair{"noext", "noext"}, std::pair{"new", "new.txt"}}) {
        whenDialogOpens([&](QFileDialog& d) { typeAndAccept(d, dir.filePath(typed)); });
        EXPECT_EQ(shown(chooseFile({nullptr, FileDialogKind::Save, kFilters, "txt"})),
                  dir.filePath(expected).toStdString());
    }
}
