#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace zanto {

// The statements of the registration number change: how one previewed group of records is
// moved to the attorney picked for it, and how the old attorney is removed afterwards.

// One grid row of the change: the record type codes of the group ("MASCRMATY,ATYDTA"), the
// number and name the records carry now, and the attorney picked (number 0: none).
struct RenumberRow {
    QString RecordTypes;
    qint32 OldRegis = 0;
    QString OldName;
    qint32 NewRegis = 0;
    QString NewName;
};

// One record type's update for one row.
struct RecordTypeUpdate {
    QString ProgressText;
    QString Statement;
    QVariantList Params;
};

// True when the row's records are rewritten: an attorney was picked and either the number
// changes or, for records that store a name (anything but appointments alone), the name does.
bool IsRowChanged(const RenumberRow& Row);
// The codes of a row in the order listed.
QStringList RecordTypeCodes(const QString& RecordTypes);
// The update of one record type ("MASCRMATY", "MASCRMSA", "MASCIVATY", "ATYDTA") for a row,
// stamped with the user and Today ("MMddyyyy"); none for any other code.
std::optional<RecordTypeUpdate> UpdateFor(const QString& RecordType, const RenumberRow& Row,
                                          const QString& UserID, const QString& Today);

// Counts of the records still referring to a number (four "?", each the number), one row per
// table, column RCDCNT.
QString ReferenceCountStatement();
// Deletes every address of a registration number (one "?").
QString DeleteAttorneyStatement();

}  // namespace zanto
