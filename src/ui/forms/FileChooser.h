#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace zanto {

// Every file the clerk picks in a window goes through here: the file dialog to open a file or to
// save one. Tests switch on the test hook and queue the paths a clerk would pick; no dialog then
// opens, and the dialogs asked for are recorded.
class FileChooser {
public:
    // A file to read, or empty when the clerk cancelled. filter as QFileDialog takes it
    // ("Rolls (*.csv);;All files (*)").
    static QString openFile(QWidget* parent, const QString& caption, const QString& filter,
                            const QString& startPath = QString());
    // A file to write (the dialog asks before one is replaced), or empty when cancelled. A name
    // typed without an ending takes the ending of the filter chosen.
    static QString saveFile(QWidget* parent, const QString& caption, const QString& filter,
                            const QString& startPath = QString());

    struct Asked {
        bool save = false;
        QString caption;
        QString filter;
    };

    // While alive, the dialogs are recorded and answered from the queue (an empty queue is a
    // cancelled dialog).
    class TestHook {
    public:
        TestHook();
        ~TestHook();
        TestHook(const TestHook&) = delete;
        TestHook& operator=(const TestHook&) = delete;

        void queue(const QString& path);
        const QList<Asked>& asked() const;
    };
};

}  // namespace zanto
