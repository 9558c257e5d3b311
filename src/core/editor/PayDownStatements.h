#pragma once

#include <QString>

namespace zanto {

// The statements of an attorney's pay-down bond account (the editor's pay-down frame). An
// account is a case key: year, case type, sequence, litigant type and litigant number; the
// statements over one account take those five "?" in that order. Deposits are PAYMNT rows of
// transaction 'B' that are not yet refunded (PAYRDT 0). Stateless; no widgets.
namespace PayDownStatements {

// The sum of the account's deposits. Column PAYTOT (null when there is none).
QString Balance();

// The account's latest deposit: the one no payment of the account with a higher number follows.
// Columns PAYNAM, PAYPDT, PAYTOT, PAYRNO.
QString LatestDeposit();

// How many attorneys share the account (the five "?" over LAWADR's account columns). Column
// RCDCNT.
QString BondAccountHolders();

// The record source of the payor picker: the pay-down deposits (type NS, litigant P 1) whose
// payor name begins with the text typed ("&TEXT", bound by the lookup), the date shown as
// MM/DD/YYYY and the amount in dollars.
QString PayorLookupSource();

}  // namespace PayDownStatements

}  // namespace zanto
