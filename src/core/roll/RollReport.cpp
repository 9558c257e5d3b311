/*
 * Answers questions about a finished comparison: whether a changed attorney differs in a field,
 * matched by its exact caption, whether the report holds anything, refused rows included, and its
 * list sizes as text.
 */
#include "RollReport.h"

namespace zanto {

bool RollChange::differs(const QString& field) const {
    for (const RollDifference& d : differences)
        if (d.field == field)
            return true;
    return false;
}

bool RollReport::hasDifferences() const {
    return !added.isEmpty() || !changed.isEmpty() || !missing.isEmpty() || !refused.isEmpty();
}

QString RollReport::counts() const {
    return QStringLiteral("%1 new, %2 changed, %3 missing, %4 refused")
        .arg(added.size())
        .arg(changed.size())
        .arg(missing.size())
        .arg(refused.size());
}

}  // namespace zanto
