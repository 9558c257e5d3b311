#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/save/SaveAttempts.h"

class QTimer;

namespace zanto {

class clsAS400Query;

// The life cycle the suite's editing windows share (the attorney editor, the registration number
// change, the default prosecutor editor):
//
// - Loading: a window handed a ParentHandle loads at its first setting; one without loads when it
//   is made. While it loads, a database error marks the load failed.
// - Database errors: every service object the window makes (createService) or watches
//   (watchErrors) reports through databaseError: the error is shown in one box owned by the
//   window, the running phase (loading, saving) is marked failed, and the window closes at the
//   next tick of its unload timer, once no box of the running handler is open. A window kept
//   open after a failed save (keepOpenAfterFailedSave) lets the clerk try again instead.
// - One rule for all writers (SaveAttempts): a refused begin or lock, or a lost connection, is
//   "busy": nothing was written, the clerk is told once, and the window and its entries are
//   kept, whatever its policy, so that the next Save begins afresh on a new connection. A
//   deadlock or serialisation failure runs the save again whole before the clerk hears of it.
//   A window runs its save through runSave, which holds back its service objects' errors until
//   the attempt is over. A read that lost its connection (and could not make it again) keeps
//   the window as well, unless the window is still loading.
// - Closing: every path (a button, Escape, the close box, the unload timer) runs through done():
//   while the discard button is enabled, or the window has entries pending (hasPendingChanges),
//   "Discard changes?" is asked and any answer but Yes keeps the window; then the window position
//   is saved (when the window keeps one) and the service objects are closed and released in the
//   order they were made.
class SuiteForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint32 ParentHandle READ ParentHandle WRITE setParentHandle)

public:
    enum class Phase { Idle, Loading, Saving };

    explicit SuiteForm(QWidget* parent = nullptr);
    ~SuiteForm() override;

    // The host's window handle. The first setting loads the window.
    qint32 ParentHandle() const { return parentHandle_; }
    void setParentHandle(qint32 handle);

    bool isLoaded() const { return loaded_; }
    bool isUnloaded() const { return unloaded_; }
    // True after the last load or save failed in the database.
    bool lastLoadFailed() const { return loadFailed_; }
    bool lastSaveFailed() const { return saveFailed_; }
    Phase phase() const { return phase_; }

    QTimer* tmrUnload() const { return tmrUnload_; }
    // Starts the unload timer: the window closes once no box of the running handler is open.
    void scheduleUnload();
    bool unloadScheduled() const;

public slots:
    void done(int result) override;

protected:
    // Runs once: at the first ParentHandle setting, or from the window's constructor (loadNow).
    virtual void Form_Load() = 0;
    // The handle reached the window (before the first load); for its mail slot.
    virtual void parentHandleChanged(qint32 handle) { Q_UNUSED(handle); }
    // Entries not yet saved while the discard button is off (a window whose Save stays off after
    // a refused save until the next change): closing asks "Discard changes?" for them too.
    virtual bool hasPendingChanges() const { return false; }
    // The unload timer fired with nothing left open: the window closes (through done()).
    virtual void tmrUnload_Timer();
    // A window that loads without a ParentHandle loads from its constructor.
    void loadNow();

    // A service object owned by the window; its errors reach databaseError.
    clsAS400Query* createService(const char* name);
    // Another object owned by the window, with an Error(qint32&, QString&) signal whose errors
    // reach databaseError; released after the service objects.
    template <class Source>
    Source* watchErrors(Source* source) {
        connect(source, &Source::Error, this,
                [this](qint32& number, QString& text) { databaseError(nullptr, number, text); });
        owned_.append(source);
        return source;
    }
    // Shows the error (through the service object that raised it, when there is one), marks the
    // running phase failed and, unless a failed save or a lost connection keeps the window,
    // schedules the unload. Inside runSave's attempts the error is only kept.
    virtual void databaseError(clsAS400Query* source, qint32 number, const QString& text);

    // Marks a phase for as long as it lives; a new phase starts unfailed.
    class PhaseScope {
    public:
        PhaseScope(SuiteForm* form, Phase phase);
        ~PhaseScope();
        PhaseScope(const PhaseScope&) = delete;
        PhaseScope& operator=(const PhaseScope&) = delete;

    private:
        SuiteForm* form_;
        Phase previous_;
    };
    // Marks the running save failed without an error of a service object (a refused begin, say).
    void markSaveFailed() { saveFailed_ = true; }

    // Runs the window's save in the saving phase through SaveAttempts: while an attempt runs,
    // an error of the window's service objects is not shown at once but marks the save failed
    // (lastSaveFailed) and is kept as saveFailure(), which the attempt returns; it is shown
    // once when the save is over, or the attempt runs again. Busy keeps the window; Failed
    // closes it unless a failed save keeps it.
    SaveAttempts::Outcome runSave(const std::function<SaveAttempt()>& attempt);
    // The first error of a service object in the running attempt.
    SaveAttempt saveFailure() const { return saveFailure_.value_or(SaveAttempt::done()); }

    // Policies, set once in the window's constructor.
    void setDiscardButton(QAbstractButton* saveButton) { discardButton_ = saveButton; }
    void keepOpenAfterFailedSave(bool keep) { keepOpenAfterFailedSave_ = keep; }
    // The window is put where it was last closed (state and position, not the size) before it
    // first appears, and its position is saved when it closes.
    void rememberPosition(bool remember) { remembersPosition_ = remember; }

    void setVisible(bool visible) override;

private:
    void unload();
    void unloadTimerTick();
    void releaseServices();

    QTimer* tmrUnload_;
    QList<clsAS400Query*> services_;
    QList<QPointer<QObject>> owned_;
    QPointer<QAbstractButton> discardButton_;
    qint32 parentHandle_ = 0;
    Phase phase_ = Phase::Idle;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool loadFailed_ = false;
    bool saveFailed_ = false;
    // While runSave runs an attempt: the errors of the service objects are kept, not shown.
    bool holdingSaveErrors_ = false;
    std::optional<SaveAttempt> saveFailure_;
    bool keepOpenAfterFailedSave_ = false;
    bool remembersPosition_ = false;
    bool shown_ = false;
    bool positionRestored_ = false;
};

}  // namespace zanto
