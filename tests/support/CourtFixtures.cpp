/*
 * Writes small sets of reference rows into LEXLIB tables through TestDatabase::exec, so they
 * belong to whatever transaction the test has open on the service's connection. The list-taking
 * functions insert one row per statement and stop at the first that fails, so the rows before it
 * have already been written. Nothing here empties a table first.
 */
#include "CourtFixtures.h"

#include "TestDatabase.h"

namespace zanto::test {

bool insertStates() {
    return TestDatabase::exec(QStringLiteral(
        "INSERT INTO LEXLIB.ARYSTA (STACOD,STADSC,STACTR) VALUES ('IL','ILLINOIS','US'),"
        "('WI','WISCONSIN','US')"));
}

bool insertServiceTypes() {
    return TestDatabase::exec(QStringLiteral(
        "INSERT INTO LEXLIB.ARYSVCTYP (SVCTYPCOD,SVCTYPWRD) VALUES (1,'MAIL'),(2,'E-MAIL')"));
}

bool insertZips(const QList<Zip>& zips) {
    for (const Zip& z : zips) {
        if (!TestDatabase::exec(
                QStringLiteral("INSERT INTO LEXLIB.ZIPDTA (ZIPKEY,ZIPCTY,ZIPSTA) VALUES (?,?,?)"),
                {z.zip, z.city, z.state}))
            return false;
    }
    return true;
}

bool insertCaseTypes(const QList<CaseType>& types) {
    for (const CaseType& t : types) {
        if (!TestDatabase::exec(
                QStringLiteral("INSERT INTO LEXLIB.ARYTYP (TYPCTP,TYPDSC,TYPCRM) VALUES (?,?,?)"),
                {t.code, t.description, t.criminal ? QStringLiteral("Y") : QStringLiteral("N")}))
            return false;
    }
    return true;
}

bool insertAgencies(const QStringList& names) {
    for (const QString& name : names) {
        if (!TestDatabase::exec(QStringLiteral("INSERT INTO LEXLIB.ARYAGN (AGNLIT) VALUES (?)"),
                                {name}))
            return false;
    }
    return true;
}

// Column names cannot be bound as values, so the rights are pasted into the statement's text.
// SECF04 and SECF50 give the columns (SECUSR,SECNAM,SECF04,SECF50) with VALUES (?,?,?,?); an empty
// list leaves just the two name columns.
bool insertClerkAndReader(const QStringList& rights) {
    const QString columns =
        rights.isEmpty() ? QString() : QLatin1Char(',') + rights.join(QLatin1Char(','));
    const QString statement =
        QStringLiteral("INSERT INTO LEXLIB.ARYSEC (SECUSR,SECNAM%1) VALUES (?,?%2)")
            .arg(columns, QStringLiteral(",?").repeated(rights.size()));
    QVariantList clerk{kClerk, QStringLiteral("CLERK ONE")};
    QVariantList reader{kReader, QStringLiteral("READER TWO")};
    // Adds one flag per right, in step with the placeholders above.
    for (qsizetype i = 0; i < rights.size(); ++i) {
        clerk << QStringLiteral("Y");
        reader << QStringLiteral("N");
    }
    return TestDatabase::exec(statement, clerk) && TestDatabase::exec(statement, reader);
}

}  // namespace zanto::test
