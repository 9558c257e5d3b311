#pragma once

#include <QString>

#include "InputControl.h"

class QLabel;

namespace zanto {

// Read-only text in an entry's frame (a change user, a balance). alignment: 0 left, 1 right,
// 2 centred. The user can select and copy the text but not change it.
class DataLabel : public InputControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment)

public:
    explicit DataLabel(QWidget* parent = nullptr);
    ~DataLabel() override;

    QString Caption() const;
    void setCaption(const QString& caption);
    int alignment() const { return alignment_; }
    void setAlignment(int alignment);

    QLabel* label() const { return label_; }

private:
    QLabel* label_;
    int alignment_ = 0;
};

}  // namespace zanto
