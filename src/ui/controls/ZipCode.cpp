/*
 * Turns the masked digits into the stored zip number and back, and fetches the zip's row when
 * typing completes a new one. userEdited() calls lookUp() only when the first five digits differ
 * from lookedUp_. setNumber() writes that field too, so typing an extension to a zip set by code
 * starts no query.
 */
#include "ZipCode.h"

#include <QLineEdit>

#include "core/lookup/ZipStatements.h"
#include "data/clsAS400Query.h"

namespace zanto {

ZipCode::ZipCode(QWidget* parent) : MaskedNumberBox(QStringLiteral("00000-0000"), parent) {
    connect(this, &MaskedNumberBox::changed, this, &ZipCode::Change);
    connect(this, &MaskedNumberBox::edited, this, &ZipCode::userEdited);
}

ZipCode::~ZipCode() = default;

qint32 ZipCode::Value() const {
    const QString zip5 = digitsAt(0, 5);
    const QString plus4 = digitsAt(5, 4);
    if (zip5.size() < 5)
        return 0;
    return (plus4.size() == 4 ? zip5 + plus4 : zip5).toInt();
}

void ZipCode::setNumber(qint32 zip) {
    QString text;
    // More than five digits means the extension is included: 21341234 becomes 021341234, shown as
    // 02134-1234.
    if (zip > 99999)
        text = QString::number(zip).rightJustified(9, QLatin1Char('0'));
    else if (zip > 0)
        text = QString::number(zip).rightJustified(5, QLatin1Char('0'));
    lookedUp_ = text.left(5);
    // The digits are laid in from the first position (a five-digit zip leaves the extension
    // blank), so they are given as they are to be shown.
    lineEdit()->setText(text);
}

void ZipCode::userEdited() {
    const QString zip5 = digitsAt(0, 5);
    if (zip5.size() < 5) {
        // Forgotten, so that deleting a digit and typing it again looks the zip up anew.
        lookedUp_.clear();
        return;
    }
    if (zip5 != lookedUp_) {
        lookedUp_ = zip5;
        lookUp(zip5);
    }
}

void ZipCode::lookUp(const QString& zip5) {
    if (!query_) {
        query_ = new clsAS400Query(this);
        connect(query_, &clsAS400Query::Error, this,
                [this](qint32&, QString&) { query_->ShowError(window()); });
    }
    // Emptied first, so that a zip without a row does not keep the city of the one before.
    record_.clear();
    query_->Execute(ZipStatements::ByZip(), {zip5.toInt()});
    if (!query_->EOF()) {
        for (const char* field : {"ZIPCTY", "ZIPSTA", "ZIPKEY"})
            record_.insert(QString::fromLatin1(field),
                           query_->FieldValue(QString::fromLatin1(field)));
    }
    query_->CloseQuery();
    // A row read puts three fields into the record, so an empty record means that none came.
    if (!record_.isEmpty())
        emit ZipFound();
}

}  // namespace zanto
