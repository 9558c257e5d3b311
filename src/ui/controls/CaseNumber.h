#pragma once

#include <QList>
#include <QString>

#include "InputControl.h"

class QLineEdit;

namespace zanto {

// A case number in its five parts, each in its own entry: year (4 digits), case type (2 letters
// or digits), sequence (up to 6 digits), litigant type (2 letters or digits) and litigant number
// (up to 3 digits). Typed letters become upper case. A part typed full moves on to the next
// part, as does "-" (the separator of the printed form 2019-NS-000123-P -001) typed in a part
// that holds something, so "2019-NS-123" can be typed straight through; Backspace in an empty
// part goes back to the previous one.
//
// Year, Sequence and LitigantNumber are 0 when their part is empty; CaseType and LitigantType
// are the letters typed ("" when none, a one-letter type as "T"). Setting a number to 0 empties
// its part. Change is raised on every change of any part, typed or set by code.
class CaseNumber : public InputControl {
    Q_OBJECT
    Q_PROPERTY(qint16 Year READ Year WRITE setYear NOTIFY Change)
    Q_PROPERTY(QString CaseType READ CaseType WRITE setCaseType NOTIFY Change)
    Q_PROPERTY(qint32 Sequence READ Sequence WRITE setSequence NOTIFY Change)
    Q_PROPERTY(QString LitigantType READ LitigantType WRITE setLitigantType NOTIFY Change)
    Q_PROPERTY(qint16 LitigantNumber READ LitigantNumber WRITE setLitigantNumber NOTIFY Change)

public:
    enum Part { YearPart = 0, CaseTypePart, SequencePart, LitigantTypePart, LitigantNumberPart };

    explicit CaseNumber(QWidget* parent = nullptr);
    ~CaseNumber() override;

    qint16 Year() const;
    void setYear(qint16 year);
    QString CaseType() const;
    void setCaseType(const QString& type);
    qint32 Sequence() const;
    void setSequence(qint32 sequence);
    QString LitigantType() const;
    void setLitigantType(const QString& type);
    qint16 LitigantNumber() const;
    void setLitigantNumber(qint16 number);

    QLineEdit* part(Part which) const { return parts_.at(which); }

signals:
    void Change();

protected:
    bool entryKeyPress(QWidget* entry, QKeyEvent* event) override;

private:
    class PartRules;

    void setPartText(Part which, const QString& text);
    void moveTo(int index, bool selectAll);

    QList<QLineEdit*> parts_;
    QList<QString> shown_;
    bool settingText_ = false;
};

}  // namespace zanto
