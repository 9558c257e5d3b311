#pragma once

#include <QString>
#include <QVariant>

namespace zanto {

// Dates kept as plain numbers, and the printed form of a case number. Stateless routines; no
// widgets.
//
// A digit mask lays a number out as text: "#" is a digit position that shows nothing once the
// number has no digit left for it, "0" one that shows "0" instead, digits fill the mask from the
// right (digits beyond the mask's positions all go to its leftmost position) and every other
// character ("/") is shown as written. 20040315 through "####/##/##" gives "2004/03/15", 3152004
// through "##/##/####" gives "3/15/2004", 0 gives "//".
//
// A date text is read as year/month/day when its first part has four digits, else as
// month/day/year with a four-digit year ("/" or "-" between the parts). Output formats take the
// letters MM (month), dd (day) and yyyy (year); other characters are written as they are.

// The number laid into the input mask, read as a date: the date itself when the output format is
// empty, else the date written with the output format; an invalid QVariant when the text is no
// date (0, month 13).
QVariant NumberToDate(qint32 number, const QString& inputMask, const QString& outputFormat);

// A date as a number: with an input mask, the value (a number, or its digits as text) is laid
// into the mask and read as a date; without one, the value must be a date or a date text. The
// date written with the output format and read as a whole number is the result ("MMddyyyy" gives
// 3152004 for March 15, 2004); 0 when the value is no date or the written date is no number.
qint32 DateToNumber(const QVariant& value, const QString& inputMask, const QString& outputFormat);

// The printed case number: year (four digits), case type (two characters), sequence (six digits),
// and, when the litigant type holds anything but blanks, the litigant type (two characters) and,
// when greater than 0, the litigant number (three digits). 2004-NS-000123-P -001 with
// separators, 2004NS000123P 001 without.
QString FormatCaseNumber(qint16 year, const QString& caseType, qint32 sequence,
                         const QString& litigantType, qint16 litigantNumber, bool withSeparators);

// A stored phone number through the mask "(000)000-0000": leading zeros shown, digits beyond ten
// go in front of the area code.
QString FormatPhoneNumber(qint64 number);

// "-" with separators, "" without.
QString CaseNumberSeparator(bool withSeparators);

}  // namespace zanto
