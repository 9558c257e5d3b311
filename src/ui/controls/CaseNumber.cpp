/*
 * Builds a case number entry from five line edits with dashes between them, laid out by the table
 * kParts. Each part has its own PartRules, which filters typed text by comparing it with the
 * part's text in shown_; textChanged then updates shown_ and raises Change. The keyboard focus
 * moves between parts through moveTo(), called when a part is typed full and from entryKeyPress().
 * Getters read the entries directly, while setters go through setPartText(), which suspends the
 * rules with settingText_.
 */
#include "CaseNumber.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "InnerEntry.h"
#include "core/format/TypedInsertion.h"

namespace zanto {

namespace {

struct PartLayout {
    const char* name;
    int length;
    bool digits;
};

// The order must match enum Part, because the same index is used for kParts, parts_ and shown_.
const PartLayout kParts[] = {{"Year", 4, true},
                             {"CaseType", 2, false},
                             {"Sequence", 6, true},
                             {"LitigantType", 2, false},
                             {"LitigantNumber", 3, true}};

}  // namespace

// Digits only in the number parts; letters and digits, in upper case, in the type parts.
class CaseNumber::PartRules : public QValidator {
public:
    PartRules(CaseNumber* owner, int index) : QValidator(owner), owner_(owner), index_(index) {}

    State validate(QString& input, int& pos) const override {
        if (owner_->settingText_)
            return Acceptable;
        const TypedInsertion edit(owner_->shown_.at(index_), input, pos);
        const QString inserted = edit.inserted(input);
        QString adapted;
        for (QChar c : inserted) {
            // The type parts take only ASCII letters and digits: "n" becomes "N", while an
            // accented letter or a blank is left out.
            if (kParts[index_].digits ? c.isDigit() : (c.isLetterOrNumber() && c.unicode() < 128))
                adapted += c.toUpper();
        }
        if (adapted == inserted)
            return Acceptable;
        // Refused as a whole only when nothing was replaced: "x" typed over a selected "2019"
        // still empties the year.
        if (adapted.isEmpty() && edit.removedCount() == 0)
            return Invalid;
        input = edit.replaceInserted(input, adapted, pos);
        return Acceptable;
    }

private:
    CaseNumber* owner_;
    int index_;
};

CaseNumber::CaseNumber(QWidget* parent) : InputControl(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("-"), this));
        auto* entry = new InnerEntry<QLineEdit>(this);
        entry->setObjectName(QString::fromLatin1(kParts[i].name));
        entry->setMaxLength(kParts[i].length);
        entry->setValidator(new PartRules(this, i));
        if (kParts[i].digits)
            entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QFontMetrics metrics(entry->font());
        // Room for one "W" more than the part can hold, plus 8 pixels: the year is as wide as five
        // of them.
        entry->setFixedWidth(
            metrics.horizontalAdvance(QString(kParts[i].length + 1, QLatin1Char('W'))) + 8);
        layout->addWidget(entry);
        parts_.append(entry);
        // Grows together with parts_, so that index i means the same part in both; the textChanged
        // handler below writes to shown_[i].
        shown_.append(QString());
        addEntry(entry, entry);
        connect(entry, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            shown_[i] = text;
            emit Change();
        });
        // textEdited comes only from the user's edits, so a key filled in by code does not move
        // the focus.
        connect(entry, &QLineEdit::textEdited, this, [this, i, entry](const QString& text) {
            // The cursor must be at the end: "9" typed after "201" moves on to the case type, but
            // a digit corrected in the middle of a full year stays there. The last part has no
            // next one.
            if (i < 4 && text.size() == kParts[i].length && entry->cursorPosition() == text.size())
                moveTo(i + 1, true);
        });
    }
    layout->addStretch(1);
    setCurrentEntry(parts_.first());
}

CaseNumber::~CaseNumber() {
    // The parts outlive this part of the control (the widget base deletes them), and losing the
    // focus then would ask rules and handlers of a control that is no more.
    for (QLineEdit* part : parts_) {
        part->setValidator(nullptr);
        part->disconnect(this);
    }
}

void CaseNumber::moveTo(int index, bool selectAll) {
    QLineEdit* next = parts_.at(index);
    setCurrentEntry(next);
    next->setFocus(Qt::TabFocusReason);
    // Going forward selects the part, so that typing replaces what it holds; going back puts the
    // cursor at its end, ready to go on deleting.
    if (selectAll)
        next->selectAll();
    else
        next->end(false);
}

bool CaseNumber::entryKeyPress(QWidget* entry, QKeyEvent* event) {
    const int index = int(parts_.indexOf(static_cast<QLineEdit*>(entry)));
    // Combinations with Ctrl or Alt are not handled here, so shortcuts such as copy and paste are
    // not taken for part keys.
    if (index < 0 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QLineEdit* edit = parts_.at(index);
    if (event->text() == QLatin1String("-")) {
        // The separator is never part of a part; in a part that holds something it moves on.
        if (!edit->text().isEmpty() && index < 4)
            moveTo(index + 1, true);
        // Accepted even where it moves nowhere, in an empty part or the last one.
        event->accept();
        return true;
    }
    // This key press only moves: with year "2019" and an empty case type, the first Backspace goes
    // to the year and the second makes it "201".
    if (event->key() == Qt::Key_Backspace && edit->text().isEmpty() && index > 0) {
        moveTo(index - 1, false);
        event->accept();
        return true;
    }
    return false;
}

void CaseNumber::setPartText(Part which, const QString& text) {
    // Without the flag PartRules would adapt the text like typed input. The part's maximum length
    // still applies.
    settingText_ = true;
    parts_.at(which)->setText(text);
    settingText_ = false;
}

qint16 CaseNumber::Year() const {
    // At most four digits can be in the part, so the number fits a qint16; an empty part reads as
    // 0.
    return qint16(parts_.at(YearPart)->text().toInt());
}

void CaseNumber::setYear(qint16 year) {
    setPartText(YearPart, year > 0 ? QString::number(year) : QString());
}

QString CaseNumber::CaseType() const {
    return parts_.at(CaseTypePart)->text().trimmed();
}

void CaseNumber::setCaseType(const QString& type) {
    setPartText(CaseTypePart, type.trimmed());
}

qint32 CaseNumber::Sequence() const {
    return parts_.at(SequencePart)->text().toInt();
}

void CaseNumber::setSequence(qint32 sequence) {
    // 0 and below empty the part. Other numbers are shown without leading zeros: 123, not 000123.
    setPartText(SequencePart, sequence > 0 ? QString::number(sequence) : QString());
}

QString CaseNumber::LitigantType() const {
    return parts_.at(LitigantTypePart)->text().trimmed();
}

void CaseNumber::setLitigantType(const QString& type) {
    // A type padded to "P " is shown as "P"; the blank would otherwise fill the two places and
    // leave no room to type a second letter.
    setPartText(LitigantTypePart, type.trimmed());
}

qint16 CaseNumber::LitigantNumber() const {
    return qint16(parts_.at(LitigantNumberPart)->text().toInt());
}

void CaseNumber::setLitigantNumber(qint16 number) {
    setPartText(LitigantNumberPart, number > 0 ? QString::number(number) : QString());
}

}  // namespace zanto
