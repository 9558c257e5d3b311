/*
 * Settles on one address by trying the option, the environment and the configuration file in turn,
 * stopping at the first that names one. Both public choosers go through chooseFrom(), which reads
 * the file only when the earlier sources gave nothing. No result is cached, so each call sees the
 * environment and the file as they are then.
 */
#include "DatabaseAddress.h"

#include <QFile>
#include <QHash>

namespace zanto {

namespace {

constexpr char kDatabaseKey[] = "database";
constexpr char kReadingKey[] = "sql_tab_database";

// At most one of the two is filled: a file with an error yields no values.
struct FileValues {
    QHash<QString, QString> values;
    QString error;
};

// The file's keys and values; a file that is not there names nothing.
FileValues readConfigurationFile(const QString& path) {
    FileValues out;
    QFile file(path);
    if (!file.exists())
        return out;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        out.error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return out;
    }
    // Counts blank and comment lines too, so that the number in the message matches the line in an
    // editor.
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first "=" splits the line, so "database = host=a" gives the value "host=a".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        // Without a "=", left(-1) returns the whole line, so a bare "database" would pass as a
        // known key but for the first test.
        if (equals < 0 ||
            (key != QLatin1String(kDatabaseKey) && key != QLatin1String(kReadingKey))) {
            out.error = QStringLiteral(
                            "line %1 of %2 is not \"database = ADDRESS\" or "
                            "\"sql_tab_database = ADDRESS\"")
                            .arg(number)
                            .arg(path);
            out.values.clear();
            return out;
        }
        // Quotes go after the trimming, so spaces inside them stay; the size test keeps a lone
        // quote as it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // A repeated key replaces the earlier value.
        out.values.insert(key, value);
    }
    return out;
}

DatabaseAddress chooseFrom(const QString& option, const char* environment, const char* key,
                           bool fileMayName = true) {
    DatabaseAddress a;
    a.variable = QString::fromLatin1(environment);
    // Null means not given; an empty but non-null option still wins, with an empty text.
    if (!option.isNull()) {
        a.text = option;
        a.origin = DatabaseAddress::Origin::Option;
        return a;
    }
    const QString fromEnvironment = qEnvironmentVariable(environment);
    if (!fromEnvironment.trimmed().isEmpty()) {
        a.text = fromEnvironment;
        a.origin = DatabaseAddress::Origin::Environment;
        return a;
    }
    if (!fileMayName)
        return a;
    const FileValues file = readConfigurationFile(DatabaseAddress::configurationFile());
    // Kept even when no address results: the origin then stays Default, and only fileError tells a
    // bad file from an absent one.
    a.fileError = file.error;
    const QString fromFile = file.values.value(QLatin1String(key));
    if (!fromFile.isEmpty()) {
        a.text = fromFile;
        a.origin = DatabaseAddress::Origin::ConfigurationFile;
    }
    return a;
}

}  // namespace

DatabaseAddress DatabaseAddress::choose(const QString& option) {
    return chooseFrom(option, "ZANTO_DATABASE", kDatabaseKey);
}

DatabaseAddress DatabaseAddress::chooseReading(Origin court) {
    return chooseFrom(QString(), "ZANTO_SQL_TAB_DATABASE", kReadingKey,
                      court == Origin::ConfigurationFile);
}

QString DatabaseAddress::configurationFile() {
    const QString named = qEnvironmentVariable("ZANTO_CONFIG");
    return named.isEmpty() ? QStringLiteral("/etc/zanto-attorney.conf") : named;
}

QString DatabaseAddress::originText(Origin court) {
    DatabaseAddress a;
    a.origin = court;
    a.variable = QStringLiteral("ZANTO_DATABASE");
    return a.originText();
}

QString DatabaseAddress::originText() const {
    switch (origin) {
        case Origin::Option:
            return QStringLiteral("given with --database");
        case Origin::Environment:
            return QStringLiteral("named by %1").arg(variable);
        case Origin::ConfigurationFile:
            return QStringLiteral("named in %1").arg(configurationFile());
        case Origin::Default:
            break;
    }
    // An empty variable also ends as "named nowhere".
    return variable == QLatin1String("ZANTO_DATABASE") ? QStringLiteral("the default file")
                                                       : QStringLiteral("named nowhere");
}

}  // namespace zanto
