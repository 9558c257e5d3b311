#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include "zantoattorney_export.h"

namespace zanto {

class clsAS400Query;

// Default prosecuting attorney per criminal case type and agency (table DFTATYDTA), for other
// programs of the suite and for the attorney editor and the registration number change.
//
// A failing statement raises Error during the call with the engine's number and text. A host
// that has connected nothing to Error is told on standard error instead (one line per error),
// and the method returns what the service reported: 0 or False.
class ZANTOATTORNEY_EXPORT clsDefaultProsecutors : public QObject {
    Q_OBJECT

public:
    explicit clsDefaultProsecutors(QObject* parent = nullptr);
    ~clsDefaultProsecutors() override;

    // The registration number of the default prosecutor, 0 when none; the agency's own row wins
    // over the all-agencies row (agency 0).
    qint32 GetDefaultProsecutor(const QString& CaseType, qint16 Agency = 0);
    // Deletes the attorney's entries: those of one address number, or all when AttyNumber < 1.
    bool Delete(qint32 AttyRegis, qint16 AttyNumber = 0);
    // Moves entries to another attorney address; with either number below 1 every entry of the
    // old attorney moves to the new number and keeps its address number.
    bool ReNumber(qint32 OldAttyRegis, qint16 OldAttyNumber, qint32 NewAttyRegis,
                  qint16 NewAttyNumber);
    bool Exists(qint32 AttyRegis, qint16 AttyNumber = 1);
    // Opens the default prosecutor editor for the user, modally; returns when it has closed.
    void Edit(const QString& UserID);

signals:
    void Error(qint32& ErrNumber, QString& ErrDescription);

private:
    void adoDFTATYDTA_Error(qint32& ErrNumber, QString& ErrDescription);
    qint32 ExecuteStatement(const QString& SQL, const QVariantList& Params = {});

    clsAS400Query* adoDFTATYDTA;
};

}  // namespace zanto
