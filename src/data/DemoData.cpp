#include "DemoData.h"

namespace zanto {

bool DemoData::generate(QSqlDatabase, Dialect, const DemoSizes&, QString* error,
                        const Progress&) {
    *error = QStringLiteral("not yet");
    return false;
}

}  // namespace zanto
