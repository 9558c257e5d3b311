#include "SuiteForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "data/Database.h"
#include "data/ErrorPresenter.h"
#include "data/clsAS400Query.h"
#include "ui/forms/FormSupport.h"
#include "ui/positions/WindowPositions.h"

namespace zanto {

SuiteForm::SuiteForm(QWidget* parent) : QDialog(parent), tmrUnload_(new QTimer(this)) {
    tmrUnload_->setObjectName(QStringLiteral("tmrUnload"));
    // It fires again until the window can close (no box of the running handler is open).
    tmrUnload_->setSingleShot(false);
    tmrUnload_->setInterval(1);
    connect(tmrUnload_, &QTimer::timeout, this, &SuiteForm::unloadTimerTick);
}

SuiteForm::~SuiteForm() {
    // Closed without done() (the owner deleted the window): released without a question.
    if (!unloaded_)
        unload();
}

void SuiteForm::setParentHandle(qint32 handle) {
    parentHandle_ = handle;
    parentHandleChanged(handle);
    loadNow();
}

void SuiteForm::loadNow() {
    if (loaded_)
        return;
    loaded_ = true;
    Form_Load();
}

clsAS400Query* SuiteForm::createService(const char* name) {
    auto* query = new clsAS400Query(this);
    query->setObjectName(QLatin1String(name));
    connect(query, &clsAS400Query::Error, this,
            [this, query](qint32& number, QString& text) { databaseError(query, number, text); });
    services_.append(query);
    return query;
}

void SuiteForm::databaseError(clsAS400Query* source, qint32 number, const QString& text) {
    if (holdingSaveErrors_ && phase_ == Phase::Saving) {
        saveFailed_ = true;
        if (!saveFailure_)
            saveFailure_ = source ? SaveAttempt::statementFailed(*source)
                                  : SaveAttempt::failed({number, text});
        return;
    }
    if (source)
        source->ShowError(this);
    else
        ErrorPresenter::present(this, number, text);
    if (phase_ == Phase::Loading)
        loadFailed_ = true;
    if (phase_ == Phase::Saving)
        saveFailed_ = true;
    // Busy: the window and its entries are kept, unless it is still loading.
    if (phase_ != Phase::Loading && Database::isConnectionLost({number, text}))
        return;
    if (phase_ == Phase::Saving && keepOpenAfterFailedSave_)
        return;
    scheduleUnload();
}

SaveAttempts::Outcome SuiteForm::runSave(const std::function<SaveAttempt()>& attempt) {
    const PhaseScope saving(this, Phase::Saving);
    holdingSaveErrors_ = true;
    const SaveAttempts::Outcome outcome = SaveAttempts::run(this, [&] {
        saveFailed_ = false;
        saveFailure_.reset();
        return attempt();
    });
    holdingSaveErrors_ = false;
    saveFailure_.reset();
    saveFailed_ = outcome != SaveAttempts::Outcome::Done;
    if (outcome == SaveAttempts::Outcome::Failed && !keepOpenAfterFailedSave_)
        scheduleUnload();
    return outcome;
}

SuiteForm::PhaseScope::PhaseScope(SuiteForm* form, Phase phase)
    : form_(form), previous_(form->phase_) {
    form_->phase_ = phase;
    if (phase == Phase::Loading)
        form_->loadFailed_ = false;
    if (phase == Phase::Saving)
        form_->saveFailed_ = false;
}

SuiteForm::PhaseScope::~PhaseScope() {
    form_->phase_ = previous_;
}

void SuiteForm::scheduleUnload() {
    tmrUnload_->start();
}

bool SuiteForm::unloadScheduled() const {
    return tmrUnload_->isActive();
}

void SuiteForm::unloadTimerTick() {
    // A box of the running handler is still open: close once it is done.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    tmrUnload_->stop();
    tmrUnload_Timer();
}

void SuiteForm::tmrUnload_Timer() {
    reject();
}

void SuiteForm::done(int result) {
    if (!unloaded_) {
        bool cancel = false;
        if (discardButton_ && !ConfirmDiscard(discardButton_, cancel) && !cancel &&
            !discardButton_->isEnabled() && hasPendingChanges())
            AskDiscardChanges(this, cancel);
        if (cancel)
            return;
        unload();
    }
    QDialog::done(result);
}

void SuiteForm::unload() {
    unloaded_ = true;
    tmrUnload_->stop();
    // A window that closed before it was ever put in place keeps the position saved before.
    if (positionRestored_)
        SaveWindowPosition(this);
    releaseServices();
}

void SuiteForm::releaseServices() {
    for (clsAS400Query* query : std::as_const(services_))
        query->CloseQuery();
    for (clsAS400Query* query : std::as_const(services_))
        delete query;
    services_.clear();
    for (const QPointer<QObject>& object : std::as_const(owned_))
        delete object.data();
    owned_.clear();
}

// The window is put in place just before it first appears: moved before it is shown, it keeps
// that place, whereas a move after showing can be undone by the window system's own placement.
// A window about to close (its record is gone, its load failed) is not put in place.
void SuiteForm::setVisible(bool visible) {
    if (visible && !shown_) {
        shown_ = true;
        if (remembersPosition_ && !tmrUnload_->isActive()) {
            RestoreWindowPosition(this, false, true, true, false, false);
            positionRestored_ = true;
        }
    }
    QDialog::setVisible(visible);
}

}  // namespace zanto
