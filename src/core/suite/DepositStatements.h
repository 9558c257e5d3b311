#pragma once

#include <QString>

namespace zanto {

// The statements of the suite's receipting component taking a pay-down deposit: the numbers the
// deposit takes (each the highest on file, 0 when there is none; the component adds one) and the
// deposit row. Stateless; no widgets.
namespace DepositStatements {

// The highest account sequence among the payments of a year and case type (two "?"). Column
// MAXSEQ.
QString HighestPaymentSequence();

// The highest account sequence among the attorneys' accounts of a year and case type (two "?"):
// an account typed on an attorney before its first deposit keeps its number as well. Column
// MAXSEQ.
QString HighestAccountSequence();

// The highest payment number of an account (five "?": year, case type, sequence, litigant type,
// litigant number). Column MAXNUM.
QString HighestPaymentNumber();

// The highest receipt number of the court. Column MAXRNO.
QString HighestReceiptNumber();

// A new deposit, transaction 'B', not refunded: eleven "?", the account's five key values, then
// payment number, payment date, receipt number, amount, payor name and user.
QString InsertDeposit();

}  // namespace DepositStatements

}  // namespace zanto
