#pragma once

#include <QString>
#include <QVariantMap>

#include "MaskedNumberBox.h"

namespace zanto {

class clsAS400Query;

// A zip code of five digits and an optional four-digit extension, shown as 00000-0000.
//
// Value and Number are the zip as stored: the five digits as a number (62701), or all nine
// digits (627011234) when the four of the extension are there too; 0 when empty or while the
// five digits are not complete. A partial extension is left out, so that what is stored comes
// back as the same zip. Setting Number (or Value)
// shows a stored zip: up to 99999 as a five-digit zip with leading zeros (2134 shows 02134),
// above as a nine-digit one.
//
// When the user's typing completes the five digits, the control looks them up in the zip table
// (ZipStatements::ByZip(), the zip bound as a number). A row found becomes ZipRecord (fields
// "ZIPCTY", "ZIPSTA", "ZIPKEY") and ZipFound is raised; a zip not on file leaves ZipRecord empty
// and raises nothing. A zip set by code is not
// looked up: a record shown keeps its stored city. A database error is shown to the user (the
// service's error display, owned by the control's window) and counts as not found.
//
// highlightonfocus selects the whole zip when the entry gets the focus, so typing replaces it.
// Change is raised on every change, typed or set by code.
class ZipCode : public MaskedNumberBox {
    Q_OBJECT
    Q_PROPERTY(qint32 Value READ Value WRITE setValue NOTIFY Change)
    Q_PROPERTY(qint32 Number READ Number WRITE setNumber NOTIFY Change)
    Q_PROPERTY(QVariantMap ZipRecord READ ZipRecord)
    Q_PROPERTY(bool highlightonfocus READ highlightonfocus WRITE setHighlightonfocus)

public:
    explicit ZipCode(QWidget* parent = nullptr);
    ~ZipCode() override;

    qint32 Value() const;
    void setValue(qint32 zip) { setNumber(zip); }
    qint32 Number() const { return Value(); }
    void setNumber(qint32 zip);
    QVariantMap ZipRecord() const { return record_; }
    bool highlightonfocus() const { return highlight_; }
    void setHighlightonfocus(bool on) { highlight_ = on; }

signals:
    void Change();
    void ZipFound();

protected:
    bool highlightsOnFocus() const override { return highlight_; }

private:
    void userEdited();
    void lookUp(const QString& zip5);

    clsAS400Query* query_ = nullptr;
    QVariantMap record_;
    QString lookedUp_;  // the five digits last looked up (or set by code)
    bool highlight_ = false;
};

}  // namespace zanto
