/*
 * Asks for a file path with QFileDialog or, while a TestHook lives, answers from a queue.
 * openFile() and saveFile() both look first at the one Hook shared by the whole program; when it
 * is active, they record the request and return the next queued path.
 */
#include "FileChooser.h"

#include <QFileDialog>
#include <QQueue>
#include <QRegularExpression>

namespace zanto {

namespace {

struct Hook {
    bool active = false;
    QQueue<QString> paths;
    QList<FileChooser::Asked> asked;
};

Hook& hook() {
    static Hook h;
    return h;
}

QString answerFromHook(bool save, const QString& caption, const QString& filter) {
    // Recorded before the queue is looked at, so a request answered as cancelled is listed too.
    hook().asked.append({save, caption, filter});
    return hook().paths.isEmpty() ? QString() : hook().paths.dequeue();
}

// The first ending a filter such as "PDF files (*.pdf)" names, without its dot ("" for "*").
QString endingOf(const QString& filter) {
    // For "Images (*.png *.jpg)" this captures png, the first match.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

QString FileChooser::openFile(QWidget* parent, const QString& caption, const QString& filter,
                              const QString& startPath) {
    if (hook().active)
        return answerFromHook(false, caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, startPath, filter);
}

QString FileChooser::saveFile(QWidget* parent, const QString& caption, const QString& filter,
                              const QString& startPath) {
    if (hook().active)
        return answerFromHook(true, caption, filter);
    // The ending follows the filter chosen, so the dialog's question before replacing a file
    // asks about the file that will be written.
    QFileDialog dialog(parent, caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The signal connected below comes when a filter is picked, so the ending of the filter the
    // dialog starts with is set here.
    dialog.setDefaultSuffix(endingOf(dialog.selectedNameFilter()));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& chosen) { dialog.setDefaultSuffix(endingOf(chosen)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// Hooks do not nest: a second one empties the queue and records of the first, and its end switches
// the hook off for both.
FileChooser::TestHook::TestHook() {
    hook() = Hook{};
    hook().active = true;
}

FileChooser::TestHook::~TestHook() {
    hook() = Hook{};
}

void FileChooser::TestHook::queue(const QString& path) {
    hook().paths.enqueue(path);
}

// The reference points into the shared Hook: the list grows with later requests and is emptied
// when a TestHook ends, so copy it to keep it longer.
const QList<FileChooser::Asked>& FileChooser::TestHook::asked() const {
    return hook().asked;
}

}  // namespace zanto
