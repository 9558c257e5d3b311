#include "Formatting.h"

#include <QDate>
#include <QStringList>

#include <algorithm>

namespace zanto {

namespace {

bool isDigitPosition(QChar c) {
    return c == QLatin1Char('#') || c == QLatin1Char('0');
}

// The number laid into a digit mask (see the header).
QString layIntoMask(qint64 number, const QString& mask) {
    const bool negative = number < 0;
    // "#" shows no digit for 0: a zero number has no digits to lay out.
    QString digits = number == 0 ? QString() : QString::number(negative ? -number : number);
    const qsizetype leftmost =
        std::find_if(mask.cbegin(), mask.cend(), isDigitPosition) - mask.cbegin();

    QString text;
    qsizetype next = digits.size();  // digits still to lay, counted from the left
    for (qsizetype i = mask.size() - 1; i >= 0; --i) {
        const QChar c = mask.at(i);
        if (!isDigitPosition(c)) {
            text.prepend(c);
        } else if (i == leftmost && next > 0) {
            text.prepend(digits.left(next));
            next = 0;
        } else if (next > 0) {
            text.prepend(digits.at(--next));
        } else if (c == QLatin1Char('0')) {
            text.prepend(QLatin1Char('0'));
        }
    }
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

bool isNumberPart(const QString& part, qsizetype minLength, qsizetype maxLength) {
    return part.size() >= minLength && part.size() <= maxLength &&
           std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); });
}

// A date text as year/month/day (four-digit first part) or month/day/year.
QDate readDate(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(text.contains(u'-') ? '-' : '/'));
    if (parts.size() != 3)
        return {};
    if (isNumberPart(parts[0], 4, 4) && isNumberPart(parts[1], 1, 2) &&
        isNumberPart(parts[2], 1, 2))
        return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    if (isNumberPart(parts[0], 1, 2) && isNumberPart(parts[1], 1, 2) &&
        isNumberPart(parts[2], 4, 4))
        return QDate(parts[2].toInt(), parts[0].toInt(), parts[1].toInt());
    return {};
}

// A date, a date-and-time or a date text as a date; an invalid date for anything else.
QDate dateOf(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate();
        case QMetaType::QDateTime:
            return value.toDateTime().date();
        case QMetaType::QString:
            return readDate(value.toString());
        default:
            return {};
    }
}

// The written date read as a whole number; 0 when it is none.
qint32 numberOf(const QDate& date, const QString& outputFormat) {
    if (!date.isValid())
        return 0;
    bool ok = false;
    const qint32 number = date.toString(outputFormat).toInt(&ok);
    return ok ? number : 0;
}

// Left-aligned in two characters; a longer code is kept whole.
QString twoCharacters(const QString& code) {
    return code.leftJustified(2, QLatin1Char(' '));
}

}  // namespace

QVariant NumberToDate(qint32 number, const QString& inputMask, const QString& outputFormat) {
    const QDate date = readDate(layIntoMask(number, inputMask));
    if (!date.isValid())
        return {};
    if (outputFormat.isEmpty())
        return date;
    return date.toString(outputFormat);
}

qint32 DateToNumber(const QVariant& value, const QString& inputMask, const QString& outputFormat) {
    if (inputMask.isEmpty())
        return numberOf(dateOf(value), outputFormat);

    bool ok = false;
    qint64 number = 0;
    switch (value.typeId()) {
        case QMetaType::QString:
            number = value.toString().trimmed().toLongLong(&ok);
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            break;  // a date is not a number to lay into a mask
        default:
            number = value.toLongLong(&ok);
            break;
    }
    if (!ok)
        return 0;
    return numberOf(readDate(layIntoMask(number, inputMask)), outputFormat);
}

QString FormatCaseNumber(qint16 year, const QString& caseType, qint32 sequence,
                         const QString& litigantType, qint16 litigantNumber, bool withSeparators) {
    const QString s = CaseNumberSeparator(withSeparators);
    QString text = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) + s +
                   twoCharacters(caseType) + s +
                   QStringLiteral("%1").arg(sequence, 6, 10, QLatin1Char('0'));
    const bool hasLitigantType = std::any_of(litigantType.cbegin(), litigantType.cend(),
                                             [](QChar c) { return c != QLatin1Char(' '); });
    if (hasLitigantType) {
        text += s + twoCharacters(litigantType);
        if (litigantNumber > 0)
            text += s + QStringLiteral("%1").arg(litigantNumber, 3, 10, QLatin1Char('0'));
    }
    return text;
}

QString CaseNumberSeparator(bool withSeparators) {
    return withSeparators ? QStringLiteral("-") : QString();
}

QString FormatPhoneNumber(qint64 number) {
    QString digits = QString::number(number < 0 ? -number : number).rightJustified(10, '0');
    const int n = int(digits.size());
    return QStringLiteral("(%1)%2-%3")
        .arg(digits.left(n - 7), digits.mid(n - 7, 3), digits.right(4));
}

}  // namespace zanto
