/*
 * Supplies the select that gives one LAWADR address as eight values, the last two literals.
 */
#include "LabelStatements.h"

namespace zanto::LabelStatements {

QString LabelAddress() {
    return QStringLiteral(
        "Select LAWNAM,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP,'','' From LEXLIB/LAWADR Where "
        "LAWRGS=? And LAWNUM=?");
}

}  // namespace zanto::LabelStatements
