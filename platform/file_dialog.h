#pragma once
// The open and save file dialogs. Tests install a recorder that notes each request and answers
// from a script, so no window opens. User-interface thread only.

#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    QWidget* owner = nullptr;
    FileDialogKind kind = FileDialogKind::Open;
    QStringList filters;   // as "Text Files(*.txt)"; the first one is selected
    QString defaultSuffix; // added to a name typed without an extension that names no file ("txt")
};

// The chosen file's full path, or nothing when the user cancelled or the dialog failed. A filter
// whose pattern is "*.*" lists every file, names without a dot included; a typed name that
// names an existing file is taken as it is. The save dialog does not ask before an existing file is
// chosen; the open dialog also takes the name of a file that does not exist (opening it, and saying
// that it failed, is the caller's part).
std::optional<QString> chooseFile(const FileDialogRequest& request);

// While alive, every dialog is recorded instead of shown. Answers come from the script in order
// (nothing = cancel); when the script is empty the dialog counts as cancelled.
class FileDialogRecorder {
public:
    FileDialogRecorder();
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;

    void script(std::deque<std::optional<QString>> answers);
    std::vector<FileDialogRequest> shown() const;

    std::optional<QString> record(const FileDialogRequest& request);

private:
    mutable std::mutex mutex_;
    std::vector<FileDialogRequest> shown_;
    std::deque<std::optional<QString>> answers_;
};

} // namespace platform
