#include "platform/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include <atomic>

namespace platform {

namespace {

std::atomic<FileDialogRecorder*> activeRecorder{nullptr};

} // namespace

std::optional<QString> chooseFile(const FileDialogRequest& request) {
    if (FileDialogRecorder* recorder = activeRecorder.load())
        return recorder->record(request);
    QFileDialog dialog(request.owner);
    const bool save = request.kind == FileDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty())
        dialog.selectNameFilter(request.filters.first());
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return QFileInfo(chosen.first()).absoluteFilePath();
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
