/*
 * Compares a roll with the registry in a single pass over the registry's addresses and sorts what
 * differs into missing, changed and added attorneys. The roll's entries are first indexed by
 * registration number; each registry attorney is then looked up there and its entry marked as
 * registered. Active entries left unmarked at the end are the added ones. Database errors arrive
 * through a signal and are checked after each statement and after the loop, so a failed read gives
 * no report. Cancelling gives a report marked as such.
 */
#include "RollComparison.h"

#include <QHash>
#include <QSet>
#include <vector>

#include "core/roll/RollStatements.h"
#include "data/clsAS400Query.h"

namespace zanto {

namespace {

// Address 1 of the registry's attorney on one line: as the roll's address reads when it is
// complete, and otherwise the parts it has as they are.
QString registryAddressLine(const RollEntry& r) {
    if (r.hasAddress())
        return r.addressLine();
    // Without a zip, for example, this gives "1 Main St, Madison", where addressLine() would give
    // nothing.
    QStringList parts;
    for (const QString& p : {r.street1, r.street2, r.city, r.state})
        if (!p.isEmpty())
            parts << p;
    if (r.zip > 0)
        parts << QString::number(r.zip);
    return parts.join(QStringLiteral(", "));
}

// Ignores case and runs of blanks, so "12  Main st" equals "12 MAIN ST".
bool sameText(const QString& a, const QString& b) {
    return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

// The fields of address 1 that differ from the roll's, side by side.
QList<RollDifference> differences(const RollEntry& r, const RollEntry& e) {
    QList<RollDifference> d;
    // The name is compared exactly, so case and inner spacing count here, unlike in the text
    // fields below.
    if (r.name != e.name)
        d.append({QStringLiteral("Name"), r.name, e.name});
    // An incomplete roll address is not compared at all. When one part differs, the whole address
    // is reported as a single difference.
    if (e.hasAddress() &&
        (!sameText(r.street1, e.street1) || !sameText(r.street2, e.street2) ||
         !sameText(r.city, e.city) || !sameText(r.state, e.state) || r.zip != e.zip))
        d.append({QStringLiteral("Address 1"), registryAddressLine(r), e.addressLine()});
    if (!e.email.isEmpty() && !sameText(r.email, e.email))
        d.append({QStringLiteral("E-mail"), r.email, e.email});
    if (e.phone > 0 && r.phone != e.phone)
        d.append({QStringLiteral("Phone"), r.phoneText(), e.phoneText()});
    // The flags decide, not the words; the roll's own status word is only shown, with a plain word
    // in its place when it is empty.
    if (r.active != e.active)
        d.append({QStringLiteral("Status"),
                  r.active ? QStringLiteral("Active") : QStringLiteral("Not active"),
                  e.status.isEmpty()
                      ? (e.active ? QStringLiteral("Active") : QStringLiteral("Not active"))
                      : e.status});
    return d;
}

}  // namespace

std::optional<RollReport> RollComparison::run(const QString& path, const RollMap& map,
                                              const RollProgress& progress, QString* error) {
    const std::optional<RollReader::Result> roll = RollReader(map).readFile(path, progress, error);
    if (!roll)
        return std::nullopt;
    // A partly read roll must not be compared: attorneys on its unread rows would be listed as
    // missing.
    if (roll->cancelled) {
        RollReport report;
        report.cancelled = true;
        return report;
    }
    return compare(*roll, progress, error);
}

std::optional<RollReport> RollComparison::compare(const RollReader::Result& roll,
                                                  const RollProgress& progress, QString* error) {
    RollReport report;
    report.rows = roll.rows;
    report.refused = roll.refused;

    // Maps a registration number to its index in roll.entries. A later insert replaces an earlier
    // one, so the comparison relies on each number occurring once.
    QHash<qint32, qsizetype> placeOf;
    placeOf.reserve(roll.entries.size());
    for (qsizetype i = 0; i < roll.entries.size(); ++i)
        placeOf.insert(roll.entries.at(i).regis, i);
    // Runs parallel to roll.entries: element i tells whether entry i was met in the registry.
    std::vector<bool> registered(size_t(roll.entries.size()), false);
    // An attorney whose row was refused is on the roll all the same: not missing.
    QSet<qint32> refusedRegis;
    for (const RollRefusal& r : roll.refused) {
        bool ok = false;
        // The number is kept as written in the file, so text that is not a positive number cannot
        // be matched to the registry and is passed over.
        const qint32 regis = r.regis.toInt(&ok);
        if (ok && regis > 0)
            refusedRegis.insert(regis);
    }

    clsAS400Query query;
    QString failure;
    // Connected before the first Execute so that no error is missed. The lambda writes to the
    // local failure text, which failed() then reads.
    QObject::connect(&query, &clsAS400Query::Error, [&failure](qint32& number, QString& text) {
        failure =
            QStringLiteral("The registry cannot be read (error %1): %2").arg(number).arg(text);
    });
    const auto failed = [&]() {
        if (failure.isEmpty())
            return false;
        if (error)
            *error = failure;
        return true;
    };
    query.Execute(RollStatements::AddressCount());
    if (failed())
        return std::nullopt;
    const qint64 total = query.FieldValue(QStringLiteral("RCDCNT")).toLongLong();
    query.Execute(RollStatements::RegistryAddresses());
    if (failed())
        return std::nullopt;
    // Column positions are looked up once, so the loop reads fields by index and not by name for
    // each address.
    const int cRgs = query.fieldIndex(QStringLiteral("LAWRGS"));
    const int cNam = query.fieldIndex(QStringLiteral("LAWNAM"));
    const int cSt1 = query.fieldIndex(QStringLiteral("LAWST1"));
    const int cSt2 = query.fieldIndex(QStringLiteral("LAWST2"));
    const int cCty = query.fieldIndex(QStringLiteral("LAWCTY"));
    const int cSta = query.fieldIndex(QStringLiteral("LAWSTA"));
    const int cZip = query.fieldIndex(QStringLiteral("LAWZIP"));
    const int cPhn = query.fieldIndex(QStringLiteral("LAWPHN"));
    const int cEml = query.fieldIndex(QStringLiteral("LAWEML"));
    const int cAct = query.fieldIndex(QStringLiteral("LAWACT"));

    qint64 done = 0;
    qint32 previous = 0;
    for (; !query.EOF(); query.MoveNext(), ++done) {
        // Asked at rows 0, 4096, 8192 and so on. A report cancelled here holds the missing and
        // changed attorneys found so far, but no added ones.
        if (progress && done % 4096 == 0 && !progress(RollStage::Comparing, done, total)) {
            report.cancelled = true;
            return report;
        }
        const qint32 regis = query.fieldAt(cRgs).toInt();
        // Works only while the rows of one number arrive together, lowest address first; otherwise
        // a further address would be compared as the attorney's record. The skipped row still
        // counts in done, because continue runs the loop's step.
        if (regis == previous)
            continue;  // a further address of the same attorney
        previous = regis;
        // The registry's attorney (its lowest address number) in a roll entry's fields, so
        // that the two sides compare and read alike.
        RollEntry r;
        r.name = query.fieldAt(cNam).toString().trimmed();
        const QString act = query.fieldAt(cAct).toString().trimmed();
        // An empty LAWACT counts as active; only a value other than "Y" makes the attorney not
        // active.
        r.active = act.isEmpty() || act == QLatin1String("Y");
        const auto found = placeOf.constFind(regis);
        if (found == placeOf.constEnd()) {
            if (!refusedRegis.contains(regis))
                report.missing.append({regis, r.name, r.active});
            continue;
        }
        // Marked before the fields are compared, so an attorney without differences is not taken
        // for a new one either.
        registered[size_t(*found)] = true;
        const RollEntry& e = roll.entries.at(*found);
        r.street1 = query.fieldAt(cSt1).toString().trimmed();
        r.street2 = query.fieldAt(cSt2).toString().trimmed();
        r.city = query.fieldAt(cCty).toString().trimmed();
        r.state = query.fieldAt(cSta).toString().trimmed();
        r.zip = query.fieldAt(cZip).toInt();
        r.phone = query.fieldAt(cPhn).toLongLong();
        r.email = query.fieldAt(cEml).toString().trimmed();
        QList<RollDifference> d = differences(r, e);
        if (!d.isEmpty())
            report.changed.append({regis, e.line, r.name, e.name, std::move(d)});
    }
    // An error during the loop may leave rows unread, and their attorneys would then be listed as
    // added. Hence the check comes before that list is made.
    if (failed())
        return std::nullopt;
    query.CloseQuery();
    // Attorneys the roll has as not active and the registry does not know are left out of the
    // report.
    for (qsizetype i = 0; i < roll.entries.size(); ++i)
        if (!registered[size_t(i)] && roll.entries.at(i).active)
            report.added.append(roll.entries.at(i));
    // The report is complete by now, yet a false answer still marks it cancelled.
    if (progress && !progress(RollStage::Comparing, total, total))
        report.cancelled = true;
    return report;
}

}  // namespace zanto
