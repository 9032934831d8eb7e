#include "platform/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>

#include <atomic>

namespace platform {

namespace {

std::atomic<FileDialogRecorder*> activeRecorder{nullptr};

// The patterns between the parentheses of a filter caption: "All Files(*.*)" gives "*.*".
QStringList patternsOf(const QString& filter) {
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^)]*)\\)"));
    const QRegularExpressionMatch m = inParentheses.match(filter);
    return m.hasMatch() ? m.captured(1).split(u' ', Qt::SkipEmptyParts) : QStringList{};
}

// On this system "*.*" lists only names with a dot; a name without an extension is a file too,
// so a filter that means every file lists every file.
void listEveryFileUnder(QFileDialog& dialog, const QString& filter) {
    if (patternsOf(filter) != QStringList{QStringLiteral("*.*")})
        return;
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        model->setNameFilters({QStringLiteral("*")});
}

// The name the user typed is the file: one that exists is taken as it is; the default
// extension is added only to a name without one that names no file.
QString withDefaultSuffix(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    if (suffix.isEmpty() || info.exists() || info.fileName().contains(u'.'))
        return info.absoluteFilePath();
    return QFileInfo(path + u'.' + suffix).absoluteFilePath();
}

} // namespace

std::optional<QString> chooseFile(const FileDialogRequest& request) {
    if (FileDialogRecorder* recorder = activeRecorder.load())
        return recorder->record(request);
    QFileDialog dialog(request.owner);
    const bool save = request.kind == FileDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The desktop's own dialog would apply the patterns as they stand.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(request.filters);
    // Queued: the dialog applies the chosen filter's patterns first, then this widens "*.*".
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& filter) { listEveryFileUnder(dialog, filter); },
        Qt::QueuedConnection);
    if (!request.filters.isEmpty()) {
        dialog.selectNameFilter(request.filters.first());
        listEveryFileUnder(dialog, request.filters.first());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return withDefaultSuffix(chosen.first(), request.defaultSuffix);
}

FileDialogRecorder::FileDialogRecorder() {
    activeRecorder.store(this);
}

FileDialogRecorder::~FileDialogRecorder() {
    FileDialogRecorder* self = this;
    activeRecorder.compare_exchange_strong(self, nullptr);
}

void FileDialogRecorder::script(std::deque<std::optional<QString>> answers) {
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
}

std::vector<FileDialogRequest> FileDialogRecorder::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

std::optional<QString> FileDialogRecorder::record(const FileDialogRequest& request) {
    std::lock_guard lock(mutex_);
    shown_.push_back(request);
    if (answers_.empty() || !answers_.front()) {
        if (!answers_.empty())
            answers_.pop_front();
        return std::nullopt;
    }
    const QString path = *answers_.front();
    answers_.pop_front();
    return path;
}

} // namespace platform
