#pragma once

#include <QString>

namespace zanto {

// Where the court's database address comes from; the first that names one wins:
//   1. the host program's --database option,
//   2. the environment variable ZANTO_DATABASE,
//   3. the PC's configuration file (/etc/zanto-attorney.conf, or the file ZANTO_CONFIG names),
//      which the PC's administrator writes once for every user,
//   4. the embedded default file in the user's data folder.
// The SQL tab's second address the same way: ZANTO_SQL_TAB_DATABASE, else the file's
// sql_tab_database, which goes with the file's own database: it is taken only when the court's
// address came from the file as well (none when neither names one).
//
// The configuration file holds lines "key = value" (blank lines and lines starting with "#"
// aside); the keys are database and sql_tab_database, each value one address as written.
struct DatabaseAddress {
    enum class Origin { Option, Environment, ConfigurationFile, Default };

    // Empty for the default file (and for no second address).
    QString text;
    Origin origin = Origin::Default;
    // The environment variable looked at (ZANTO_DATABASE or ZANTO_SQL_TAB_DATABASE).
    QString variable;
    // When the configuration file could not be read as it is (a line that is not key = value,
    // an unknown key): why. The address is then not taken from it.
    QString fileError;

    static DatabaseAddress choose(const QString& option = QString());
    static DatabaseAddress chooseReading(Origin court);
    // The configuration file's path: ZANTO_CONFIG, else /etc/zanto-attorney.conf.
    static QString configurationFile();

    // Where the address came from, in words for a message: "given with --database", "named by
    // ZANTO_DATABASE", "named in /etc/zanto-attorney.conf", "the default file" (for a second
    // address that none names: "named nowhere").
    QString originText() const;
    // The same for the court's own address, from where it came alone.
    static QString originText(Origin court);
};

}  // namespace zanto
