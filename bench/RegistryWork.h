#pragma once

#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

#include "data/ConnectionSettings.h"

// The registry's statements as the program runs them, through the service and, for comparison,
// on the raw engine: SQLite's C interface or libpq on a connection of its own, opened by the
// program's own code, with the same statement text (the program's statement functions,
// translated as the service translates them) and the same values.
namespace zbench {

// How the program takes a value it reads.
enum class Take {
    Text,    // a QString: a displayed text
    Whole,   // a whole number
    Real,    // a double (the editor's phone numbers)
    Variant  // the value as the engine gives it, kept in a QVariant (the lookup list's cells)
};

struct Field {
    QString name;
    Take take;
};

// One statement run: the program's text and the values it binds, as the program makes them.
struct Step {
    QString text;
    QVariantList values;
    // The service object that runs it: a window holds one object per role.
    int object = 0;
};

struct Work {
    QString label;
    std::vector<Step> steps;
    // What the program reads of each row of a select.
    std::vector<Field> fields;
    // Rows found by their place once per run (the lookup, the hub's grid); otherwise each value
    // by its name (the editor, the registration change).
    bool byPlace = false;
    // The rows read (the lookup reads one page of the rows it asked for); -1: every row.
    int readRows = -1;
    // Run inside a transaction that is rolled back afterwards.
    bool inTransaction = false;
};

// The attorney and the case the work is about, and the attorney a registration change would move
// the records to.
struct Subject {
    qint32 regis = 0;
    QString name;
    qint16 year = 0;
    QString caseType;
    qint32 sequence = 0;
    qint32 otherRegis = 0;
};

// The busiest attorney of record of the court the service is configured for, read through the
// service.
bool pickSubject(Subject* subject, QString* error);
// The registry's statements for the subject, as the windows run them.
std::vector<Work> registryWork(const Subject& subject);

// What a run read: how many values, and their sizes (a text's length, a number's value), so that
// two ways of doing the same work can be seen to have done it.
struct Tally {
    qint64 values = 0;
    qint64 weight = 0;
    qint64 affected = 0;
    bool operator==(const Tally& o) const {
        return values == o.values && weight == o.weight && affected == o.affected;
    }
};

// The work through clsAS400Query, one object per role, kept from run to run as the windows keep
// theirs.
class ServiceSide {
public:
    ServiceSide();
    ~ServiceSide();
    Tally run(const Work& work);

private:
    struct Objects;
    std::unique_ptr<Objects> objects_;
};

// The work on the raw engine. With qtValues, texts are bound from the QStrings the program holds
// and every value read is made as the program makes it (a QString for a text, a QVariant for a
// list cell); without, only C values are bound and read: the engine's own floor.
class RawSide {
public:
    virtual ~RawSide() = default;
    virtual Tally run(const Work& work, bool qtValues) = 0;
    virtual QString describe() const = 0;
    // A connection of its own to the court of settings, opened as the service opens its own.
    static std::unique_ptr<RawSide> open(const zanto::ConnectionSettings& settings, QString* error);
};

// Service against raw engine for one piece of work, in rounds in which the three sides take
// turns at going first; each side's time per run, and the ratios of each round's pair.
struct Comparison {
    QString label;
    Tally tally;
    bool sameWork = true;
    double serviceMicros = 0;
    double rawQtMicros = 0;
    double rawMicros = 0;
    std::vector<double> toRawQt;  // each round's service time over raw+Qt's
    std::vector<double> toRaw;
};

Comparison compare(const Work& work, ServiceSide& service, RawSide& raw, double seconds,
                   int rounds);
void printComparisons(const QString& title, const std::vector<Comparison>& comparisons);

}  // namespace zbench
