#pragma once

#include <QObject>
#include <QString>

#include "zantoattorney_export.h"

namespace zanto {

// The attorney registry's entry for other programs: add, change or view one attorney address in
// the attorney editor, or register an attorney without any window (Import).
//
// Add, Update and View each open a new editor, hand it their inputs with ParentHandle last
// (which loads it), show it modally and return once it has closed; Add then hands back the
// registration number and name the editor ended on.
class ZANTOATTORNEY_EXPORT clsAttorney : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 ParentHandle READ ParentHandle WRITE setParentHandle)

public:
    explicit clsAttorney(QObject* parent = nullptr);
    ~clsAttorney() override;

    // The calling window's handle, given to every window opened here.
    qint32 ParentHandle() const { return parentHandle_; }
    void setParentHandle(qint32 handle) { parentHandle_ = handle; }

    // Creates address number 1 of a new attorney with only the name (taken as given). False for
    // an empty name, a number below 1, an attorney already on file under any address number, or
    // when nothing was written (a failing statement raises Error; nothing is shown).
    bool Import(QString UserID, qint32 AttorneyRegis, QString AttorneyName);
    // A new address; AttorneyRegis and AttorneyName are proposals going in and the record the
    // editor ended on coming out.
    void Add(QString UserID, qint32& AttorneyRegis, QString& AttorneyName);
    void Update(QString UserID, qint32 AttorneyRegis, qint16 AttorneyAddressNo);
    void View(QString UserID, qint32 AttorneyRegis, qint16 AttorneyAddressNo);
    // Opens the registration number change for the records of OldRegis; returns once it has
    // closed.
    void UpdateRegis(const QString& UserID, qint32 OldRegis);

signals:
    // A statement of Import failed (the service's error, passed on), or the user id is longer
    // than the database holds (then no window opens and nothing is written).
    void Error(qint32& ErrNumber, QString& ErrDescription);

private:
    bool AcceptsUser(const QString& UserID);
    void Open(const QString& UserID, qint32 AttorneyRegis, qint16 AttorneyAddressNo,
              const QString& EditMode);

    qint32 parentHandle_ = 0;
};

}  // namespace zanto
