#pragma once

#include <QString>
#include <QVariant>

#include "InputControl.h"

class QCheckBox;

namespace zanto {

// A yes/no box with its caption.
//
// valuetype 1 (the default): Value is the text "Y" when checked and "N" when not. An unchecked
// box gives "N", not an empty text, because the registry reads an empty or blank stored flag as
// "Y" (an imported attorney counts as active): an empty value would come back checked.
// valuetype 0: Value is a Boolean.
// Setting Value checks the box for "Y" (any case, blanks ignored), True or a number other than
// 0; anything else unchecks it. Change is raised on every change, clicked or set by code.
class CheckBox : public InputControl {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE setValue NOTIFY Change)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int valuetype READ valuetype WRITE setValuetype)

public:
    enum ValueType { Boolean = 0, YesNo = 1 };

    explicit CheckBox(QWidget* parent = nullptr);
    ~CheckBox() override;

    QVariant Value() const;
    void setValue(const QVariant& value);
    QString caption() const;
    void setCaption(const QString& caption);
    int valuetype() const { return valuetype_; }
    void setValuetype(int type) { valuetype_ = type; }
    bool isChecked() const;

    QCheckBox* checkBox() const { return box_; }

signals:
    void Change();

private:
    QCheckBox* box_;
    int valuetype_ = YesNo;
};

}  // namespace zanto
