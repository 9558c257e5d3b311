#pragma once

#include <QString>

#include "InputControl.h"

class QLineEdit;

namespace zanto {

// The suite's text or number entry.
//
// Settings: maxlength (characters, 0 = no limit); casetype (0 as typed, 1 typed letters become
// upper case, the suite's habit for names and addresses, 2 typed letters become lower case);
// datatype (0 any text, 1 letters and blanks only, 2 digits only); alignment (0 left, 1 right,
// 2 centred); mincharstoactivate (kept for the suite's lookup kinds; a plain entry has nothing to
// activate).
//
// casetype and datatype act on what the user types or pastes; text set by code is shown as
// given (only cut to maxlength), so a stored name reads back exactly as stored.
//
// Text is the entry's text, "" when empty. Value is its number: the text read as a decimal
// number, 0 when empty or not a number; setting Value shows the number, 0 empties the entry.
// Change is raised on every change of the text, typed or set by code. Validate is raised when
// the focus is about to move to another control of the window; Cancel keeps the focus here.
// KeyUp is raised when a key is released in the entry (VirtualKeyCode(), ShiftState()).
class AlphaMericBox : public InputControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(double Value READ Value WRITE setValue NOTIFY Change)
    Q_PROPERTY(QString SelText READ SelText)
    Q_PROPERTY(int maxlength READ maxlength WRITE setMaxlength)
    Q_PROPERTY(int casetype READ casetype WRITE setCasetype)
    Q_PROPERTY(int datatype READ datatype WRITE setDatatype)
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(int mincharstoactivate READ mincharstoactivate WRITE setMincharstoactivate)

public:
    enum CaseType { AsTyped = 0, UpperCase = 1, LowerCase = 2 };
    enum DataType { AnyText = 0, Letters = 1, Digits = 2 };
    enum Alignment { Left = 0, Right = 1, Centre = 2 };

    explicit AlphaMericBox(QWidget* parent = nullptr);
    ~AlphaMericBox() override;

    QString Text() const;
    void setText(const QString& text);
    double Value() const;
    void setValue(double value);
    QString SelText() const;

    int maxlength() const { return maxlength_; }
    void setMaxlength(int length);
    int casetype() const { return casetype_; }
    void setCasetype(int type) { casetype_ = type; }
    int datatype() const { return datatype_; }
    void setDatatype(int type) { datatype_ = type; }
    int alignment() const { return alignment_; }
    void setAlignment(int alignment);
    int mincharstoactivate() const { return minChars_; }
    void setMincharstoactivate(int count) { minChars_ = count; }

    // The entry inside (for tests and windows that need the line edit itself).
    QLineEdit* lineEdit() const { return edit_; }

    // What typing the text inserted does to it under the settings: letters changed in case,
    // characters the data type refuses left out.
    QString adaptTyped(const QString& inserted) const;

signals:
    void Change();
    void Validate(bool& Cancel);
    void KeyUp(int KeyCode, int Shift);

protected:
    void validateLeaving(bool& cancel) override;
    void entryKeyReleased(QWidget* entry, QKeyEvent* event) override;

private:
    class TypingRules;
    friend class TypingRules;

    QLineEdit* edit_;
    TypingRules* rules_;
    QString shown_;  // the text before the edit in progress
    bool settingText_ = false;
    int maxlength_ = 0;
    int casetype_ = AsTyped;
    int datatype_ = AnyText;
    int alignment_ = Left;
    int minChars_ = 0;
};

}  // namespace zanto
