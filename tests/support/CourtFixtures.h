#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zanto::test {

// The reference rows of a small court that several tests share, written on the shared connection
// (TestDatabase::exec). Each returns false, with the failed statement named, when a row could not
// be written. A test gives exactly the rows its checks rely on.

// States: IL ILLINOIS and WI WISCONSIN, country US.
bool insertStates();
// The ways of service an address may choose: 1 MAIL and 2 E-MAIL.
bool insertServiceTypes();

struct Zip {
    qint32 zip;
    QString city;
    QString state;
};
bool insertZips(const QList<Zip>& zips);

struct CaseType {
    QString code;
    QString description;
    bool criminal;
};
bool insertCaseTypes(const QList<CaseType>& types);

// Agencies in the given order (their record numbers follow it).
bool insertAgencies(const QStringList& names);

// The two users of ARYSEC the window tests sign on as: kClerk ("CLERK ONE") holds each of the
// given rights (ARYSEC's flag columns, "SECF04", "SECF50"), kReader ("READER TWO") none of them.
inline const QString kClerk = QStringLiteral("CLERK");
inline const QString kReader = QStringLiteral("READER");
bool insertClerkAndReader(const QStringList& rights);

}  // namespace zanto::test
