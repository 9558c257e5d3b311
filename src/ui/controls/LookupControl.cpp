/*
 * Joins a line edit to a drop-down list of rows fetched by the engine, either a fixed set or a
 * lookup by the typed text. rows_ holds the fetched values and the list model their formatted
 * texts; both are replaced together, so a row number means the same in each. Typing drops the
 * choice and refreshes the list, while choosing a row records it, shows its text and then raises
 * ItemSelected. Over a grid cell the same steps lead on to endCellEdit(), which hands the text to
 * the host and takes the control back to its place.
 */
#include "LookupControl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <limits>

#include "CellEditorHost.h"
#include "LookupList.h"
#include "LookupListModel.h"
#include "core/lookup/LookupEngine.h"
#include "core/lookup/LookupSettings.h"

namespace zanto {

namespace {

// Turns letters to upper case as they are typed.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and refuses nothing: "ab1" becomes "AB1".
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Only blanks at the end go: "AB  " gives "AB", while leading blanks stay.
QString withoutTrailingBlanks(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

bool isBlank(const QVariant& value, bool numeric) {
    if (!value.isValid() || value.isNull())
        return true;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return true;
    // Zero is blank only for a numeric entry: "0" and "000" count as empty there but are ordinary
    // text elsewhere.
    if (numeric) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        return ok && n == 0;
    }
    return false;
}

// Two values of a list compare as numbers when both are numbers, else as text without regard
// to case or to blanks around them.
bool matches(const QVariant& cell, const QVariant& wanted, int option) {
    const QString a = cell.toString().trimmed();
    const QString b = wanted.toString().trimmed();
    // Option 1 is the search made while typing. Digits are treated as text here, so "1" finds 105
    // and "smi" finds "Smith".
    if (option == 1)
        return a.startsWith(b, Qt::CaseInsensitive);
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    // As numbers, "007" and "7" are equal, which a text comparison would miss.
    if (aNumber && bNumber)
        return x == y;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

LookupControl::LookupControl(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      button_(new QToolButton(this)),
      list_(new LookupList(this)),
      engine_(new LookupEngine(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    button_->setArrowType(Qt::DownArrow);
    // A button that took the focus would cause a focus-out in the edit, and that ends a cell edit
    // while the list is closed.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolTip(tr("Show the list (F4)"));
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(edit_);
    // Key strokes the list passes on go to the edit, so typing and the keys of handleKey() work
    // while the list is open.
    list_->setKeyForwarder([this](QEvent* event) { forwardToEntry(event); });
    // Without this Qt may replay the mouse press that closes the popup; a press on the arrow
    // button would then open the list again.
    list_->setAttribute(Qt::WA_NoMouseReplay);
    edit_->installEventFilter(this);
    applyColumns();

    connect(edit_, &QLineEdit::textChanged, this, [this] { emit Change(); });
    // textEdited comes from the user's input only. Texts written by showText() therefore raise
    // Change but do not reach userEdited(), which would drop the choice and could run a lookup.
    connect(edit_, &QLineEdit::textEdited, this, &LookupControl::userEdited);
    connect(button_, &QToolButton::clicked, this, [this] {
        if (isListVisible()) {
            closeList();
            return;
        }
        edit_->setFocus(Qt::MouseFocusReason);
        openList();
    });
    connect(list_, &LookupList::rowClicked, this, &LookupControl::choose);
}

LookupControl::~LookupControl() = default;

// ---------------------------------------------------------------------------------------------
// Text and value

QString LookupControl::Text() const {
    return edit_->text();
}

void LookupControl::setText(const QString& text) {
    // Setting the text already shown keeps the chosen row and raises no Change.
    if (text == edit_->text())
        return;
    // Text set by code stands for no row, and the open list no longer for the text.
    clearChoice();
    closeList();
    showText(text);
}

// Changes the text but leaves the choice alone. Callers that have just recorded a row or a kept
// value need this, since setText() would clear it.
void LookupControl::showText(const QString& text) {
    if (edit_->text() != text)
        edit_->setText(text);
}

QVariant LookupControl::Value() const {
    if (dataType_ != Digits)
        return Text();
    bool ok = false;
    // Empty text, or a number too large for 64 bits, gives 0. A number that fits is returned as
    // int, a larger one as a 64-bit integer: 3000000000 takes the second way.
    const qlonglong n = Text().trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return static_cast<int>(n);
    return n;
}

void LookupControl::setValue(const QVariant& value) {
    // With digits only, 0 empties the entry, and Value() then reads the empty entry as 0 again.
    setText(dataType_ == Digits && isBlank(value, true) ? QString() : value.toString());
}

void LookupControl::SetFocus() {
    setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Settings

void LookupControl::setRecordSource(const QString& recordSource) {
    recordSource_ = recordSource;
    // The engine takes source, key items and column count together, so each of the three setters
    // also passes the other two as they stand.
    engine_->setSource(recordSource_, LookupSettings::items(keyItems_), cols_);
    closeList();
    clearChoice();
    // The old rows go before applyColumns(), which would otherwise lay out their values under the
    // columns of the new source.
    setRows({}, false);
    // The next opening fetches again, even if the new source should be asked with the same text.
    loaded_ = false;
    applyColumns();
}

void LookupControl::setHeaderCaptions(const QString& captions) {
    headerCaptions_ = captions;
    applyColumns();
}

void LookupControl::setKeyItems(const QString& keyItems) {
    keyItems_ = keyItems;
    engine_->setSource(recordSource_, LookupSettings::items(keyItems_), cols_);
    applyColumns();
}

void LookupControl::setCols(int cols) {
    cols_ = cols;
    engine_->setSource(recordSource_, LookupSettings::items(keyItems_), cols_);
    setRows({}, false);
    loaded_ = false;
    applyColumns();
}

void LookupControl::setMaxLength(int maxLength) {
    maxLength_ = maxLength;
    // Zero or less sets no limit of its own: 32767 is QLineEdit's default.
    edit_->setMaxLength(maxLength > 0 ? maxLength : 32767);
}

void LookupControl::setDataType(int dataType) {
    dataType_ = dataType;
    // setValidator() does not delete the validator it replaces. The old one is held here and
    // deleted once the edit has let go of it, so that repeated changes do not pile up children of
    // the edit.
    const QValidator* old = edit_->validator();
    if (dataType == UpperCase)
        edit_->setValidator(new UpperCaseValidator(edit_));
    else if (dataType == Digits)
        edit_->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
    else
        edit_->setValidator(nullptr);
    delete old;
    edit_->setAlignment(dataType == Digits ? Qt::AlignRight : Qt::AlignLeft);
}

void LookupControl::setFormatItems(const QString& formats) {
    formatItems_ = formats;
    // rows_ keeps the raw values, so passing them through setRows() again is enough to rebuild the
    // shown texts with the new formats.
    setRows(rows_, false);
}

void LookupControl::setDataFieldToDisplay(int column) {
    // Read when a row's text is next shown; the text now in the entry stays.
    displayField_ = column;
}

void LookupControl::setHiddenItems(const QString& items) {
    hiddenItems_ = items;
    applyColumns();
}

void LookupControl::setWidthItems(const QString& items) {
    widthItems_ = items;
    applyColumns();
}

void LookupControl::setAlignmentItems(const QString& items) {
    alignmentItems_ = items;
    applyColumns();
}

QString LookupControl::ColumnCaption(int column) const {
    const QStringList captions = list_->model()->captions();
    return column >= 0 && column < captions.size() ? captions.at(column) : QString();
}

void LookupControl::setColumnCaption(int column, const QString& caption) {
    if (column < 0)
        return;
    QStringList captions = LookupSettings::captions(headerCaptions_);
    // Missing captions before the column are filled with empty ones: with only "Code" given,
    // setting column 2 to "City" stores three captions, the middle one empty.
    while (captions.size() <= column)
        captions << QString();
    captions[column] = caption;
    setHeaderCaptions(captions.join(QLatin1Char('\t')));
}

bool LookupControl::setSetting(const QString& name, const QVariant& value) {
    const QString key = name.toLower();
    // A flag may arrive as text or as a real value; text goes through the suite's own reading of
    // Booleans, not QVariant's.
    auto flag = [&value] {
        return value.typeId() == QMetaType::QString ? LookupSettings::boolean(value.toString())
                                                    : value.toBool();
    };
    if (key == QLatin1String("recordsource"))
        setRecordSource(value.toString());
    else if (key == QLatin1String("headercaptions"))
        setHeaderCaptions(value.toString());
    else if (key == QLatin1String("keyitems"))
        setKeyItems(value.toString());
    else if (key == QLatin1String("cols"))
        setCols(value.toInt());
    else if (key == QLatin1String("maxlength"))
        setMaxLength(value.toInt());
    else if (key == QLatin1String("datatype"))
        setDataType(value.toInt());
    else if (key == QLatin1String("allowduplicates"))
        setAllowDuplicates(flag());
    else if (key == QLatin1String("loadbehavior"))
        setLoadBehavior(value.toInt());
    else if (key == QLatin1String("formatitems"))
        setFormatItems(value.toString());
    else
        return false;
    return true;
}

// Derives headings, alignments, widths and hidden columns anew from the stored settings and the
// engine's columns. The setters call it after each change, so column settings can come before or
// after the record source.
void LookupControl::applyColumns() {
    const LookupColumns& columns = *engine_->columns();
    const QStringList given = LookupSettings::captions(headerCaptions_);
    QStringList captions;
    QList<Qt::Alignment> alignments;
    const QList<int> alignmentNumbers = LookupSettings::numbers(alignmentItems_);
    for (int c = 0; c < columns.count(); ++c) {
        // Without given captions the source's column names serve as headings. Once some are given,
        // a column beyond them has an empty heading.
        if (given.isEmpty())
            captions << columns.name(c);
        else
            captions << (c < given.size() ? given.at(c) : QString());
        // With the numbers 0 and 1 for three columns, the second is aligned right and the third
        // falls back to left.
        const int a = c < alignmentNumbers.size() ? alignmentNumbers.at(c) : 0;
        alignments << (a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    list_->model()->setColumns(captions, alignments);

    QList<int> widths = LookupSettings::numbers(widthItems_);
    QList<bool> hidden(columns.count(), false);
    for (const QString& item : LookupSettings::items(hiddenItems_)) {
        // An item that reads as a whole number is a column index, otherwise a name. One that leads
        // to no column is passed over.
        bool isNumber = false;
        int c = item.toInt(&isNumber);
        if (!isNumber)
            c = columns.indexOf(item);
        if (c >= 0 && c < hidden.size())
            hidden[c] = true;
    }
    list_->setColumnLayout(widths, hidden);
    // setRows() makes as many cells per row as the model has columns, so the rows are laid out
    // again after the columns have changed.
    setRows(rows_, false);
}

// ---------------------------------------------------------------------------------------------
// The list

bool LookupControl::isListVisible() const {
    return list_->isVisible();
}

QString LookupControl::cellText(const QVariant& value, int column) const {
    const QStringList formats = LookupSettings::items(formatItems_);
    const QString format = column < formats.size() ? formats.at(column) : QString();
    // A format made of zeros only pads a number to its length: "00000" shows 42 as 00042, and
    // 123456 stays whole. Other formats, and values that are no number, show as text without
    // trailing blanks.
    if (!format.isEmpty() && format.count(QLatin1Char('0')) == format.size()) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (ok)
            return QStringLiteral("%1").arg(n, static_cast<int>(format.size()), 10,
                                            QLatin1Char('0'));
    }
    return withoutTrailingBlanks(value.toString());
}

QString LookupControl::shownText(int row) const {
    if (row < 0 || row >= rows_.size())
        return {};
    const QVariantList& values = rows_.at(row);
    return displayField_ >= 0 && displayField_ < values.size()
               ? cellText(values.at(displayField_), displayField_)
               : QString();
}

// Replaces rows_ and the model's rows in one step, which keeps their indices equal. The rows come
// by value, so a caller can pass rows_ itself to have it formatted again.
void LookupControl::setRows(QVector<QVariantList> rows, bool truncated) {
    rows_ = std::move(rows);
    const int columns = list_->model()->columnCount();
    QVector<QStringList> shown;
    shown.reserve(rows_.size());
    for (const QVariantList& row : rows_) {
        QStringList cells;
        cells.reserve(columns);
        // A row with fewer values than columns is filled up with empty cells.
        for (int c = 0; c < columns; ++c)
            cells << (c < row.size() ? cellText(row.at(c), c) : QString());
        shown << cells;
    }
    list_->model()->setRows(std::move(shown));
    list_->fitColumns();
    list_->setFooter(truncated ? tr("Only the first %1 rows are listed: type more to narrow the "
                                    "list.")
                                     .arg(rows_.size())
                               : QString());
    // The first row becomes current, so Enter straight after a lookup chooses it.
    list_->setCurrentRow(rows_.isEmpty() ? -1 : 0);
}

void LookupControl::fetch(const QString& typed) {
    const bool lookup = engine_->statement().takesText();
    const LookupEngine::Result result =
        engine_->run(typed, lookup ? LookupRowLimit : FixedRowLimit, allowDuplicates_);
    // Set before the outcome is known: after a failure a fixed list is not fetched again, with
    // another error message, at each key typed. LoadList() still asks again, and a new source or
    // column count clears the mark.
    loaded_ = true;
    loadedText_ = typed;
    if (result.failed) {
        // The list is closed and emptied before the error is shown, so no rows of an earlier fetch
        // remain to choose from.
        closeList();
        setRows({}, false);
        engine_->showError(window());
        return;
    }
    setRows(result.rows, result.truncated);
}

void LookupControl::ensureFixedListLoaded() {
    if (!loaded_)
        fetch(QString());
}

void LookupControl::LoadList() {
    // Fetches even when rows are already loaded, unlike openList(), which can reuse them.
    fetch(engine_->statement().takesText() ? Text() : QString());
}

void LookupControl::userEdited(const QString& text) {
    clearChoice();
    if (!engine_->statement().takesText()) {
        // A fixed list is fetched once in full; typing only moves its current row.
        ensureFixedListLoaded();
        if (text.isEmpty()) {
            closeList();
            return;
        }
        // Goes to the first row whose shown column begins with the text. When none does, no row is
        // current, and Enter then closes the list and leaves the typed text.
        list_->setCurrentRow(findRow(text, displayField_, 0, 1));
        presentList();
        return;
    }
    // The listed rows belong to an earlier text, so they are dropped. Clearing loaded_ makes F4 or
    // Down run the lookup for the text as it is then.
    if (loadBehavior_ == LoadOnRequest || text.isEmpty()) {
        closeList();
        setRows({}, false);
        loaded_ = false;
        return;
    }
    fetch(text);
    if (rows_.isEmpty())
        closeList();
    else
        presentList();
}

void LookupControl::openList() {
    if (!isEnabled())
        return;
    if (engine_->statement().takesText()) {
        // Rows are reused only for the text they were fetched with. After typing "smi" and
        // choosing "Smith", loadedText_ is still "smi", so the next opening looks up "Smith".
        if (!loaded_ || loadedText_ != Text())
            fetch(Text());
    } else {
        ensureFixedListLoaded();
    }
    if (rows_.isEmpty())
        return;
    // The chosen row, when it is listed, is the current one.
    if (!selected_.isEmpty()) {
        // The row is found by all its values, because its position may differ after a new fetch.
        const int row = rows_.indexOf(selected_.values());
        if (row >= 0)
            list_->setCurrentRow(row);
    }
    presentList();
}

void LookupControl::presentList() {
    if (rows_.isEmpty()) {
        closeList();
        return;
    }
    // Raised for each refresh by typing too, also when the list is already open.
    emit ListOpening();
    // A handler may have changed the list or closed the control.
    if (rows_.isEmpty() || !isVisible() || !isEnabled())
        return;
    list_->popUp(this);
}

void LookupControl::closeList() {
    if (list_->isVisible())
        list_->hide();
}

void LookupControl::moveCurrent(int delta) {
    if (rows_.isEmpty())
        return;
    int row = list_->currentRow();
    // With no current row, moving down starts at the first row and moving up at the last, whatever
    // the distance. Otherwise the move stops at the ends: in five rows, index 3 plus a page of 10
    // gives index 4.
    row = row < 0 ? (delta > 0 ? 0 : static_cast<int>(rows_.size()) - 1) : row + delta;
    row = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
    list_->setCurrentRow(row);
}

int LookupControl::ListIndex() const {
    const int row = list_->currentRow();
    // Callers count rows from 1 and the list from 0, so the first row is 1 and no row is -1.
    return row < 0 ? -1 : row + 1;
}

void LookupControl::setListIndex(int index) {
    // Only moves the current row: it neither chooses the row nor changes the text. An index out of
    // range leaves no row current.
    list_->setCurrentRow(index >= 1 && index <= rows_.size() ? index - 1 : -1);
}

int LookupControl::ColumnIndex(const QString& name) const {
    return engine_->columns()->indexOf(name);
}

int LookupControl::findRow(const QVariant& value, int column, int fromRow, int option) const {
    if (column < 0)
        return -1;
    for (int r = std::max(0, fromRow); r < rows_.size(); ++r) {
        const QVariantList& row = rows_.at(r);
        if (column < row.size() && matches(row.at(column), value, option))
            return r;
    }
    return -1;
}

int LookupControl::FindItem(const QVariant& value, int column, int start, int option) const {
    // start counts from 1 and column from 0: start 3 begins at row index 2, and 0 or 1 at the
    // first row.
    const int row = findRow(value, column, start > 1 ? start - 1 : 0, option);
    return row < 0 ? -1 : row + 1;
}

// ---------------------------------------------------------------------------------------------
// Choosing

void LookupControl::clearChoice() {
    selected_ = LookupItem();
    itemChosen_ = false;
    // DataValue comes either from a chosen row or from a kept value, so dropping the choice drops
    // the kept value as well.
    pendingDataValue_ = QVariant();
}

// row must be a valid index; the callers have checked it.
void LookupControl::selectRow(int row) {
    selected_ = LookupItem(engine_->columns(), rows_.at(row));
    itemChosen_ = true;
    pendingDataValue_ = QVariant();
    list_->setCurrentRow(row);
}

void LookupControl::choose(int row) {
    if (row < 0 || row >= rows_.size())
        return;
    closeList();
    selectRow(row);
    showText(shownText(row));
    // Raised once the row and its text are in place, so a handler reads the new DataValue and
    // Text. The grid is told after the handler, which may itself have ended the edit; hence
    // editing_ is read only then.
    emit ItemSelected();
    if (editing_)
        endCellEdit(EndReason::Chosen);
}

QVariant LookupControl::DataValue() const {
    if (!selected_.isEmpty())
        return selected_.value(dataField_);
    return pendingDataValue_;
}

void LookupControl::setDataValue(const QVariant& value) {
    if (isBlank(value, dataType_ == Digits)) {
        clearChoice();
        showText(QString());
        return;
    }
    const bool lookup = engine_->statement().takesText();
    if (!lookup)
        ensureFixedListLoaded();
    // Rows already listed are searched first, which saves a fetch when the value is among them.
    int row = findRow(value, dataField_, 0, 0);
    // A lookup searches by shown text, so it can find the value only when the value is that text.
    // A value from another column would be looked up as the wrong thing.
    if (row < 0 && lookup && dataField_ == displayField_) {
        // The row is not listed: look it up the way typing its shown text would.
        fetch(value.toString().trimmed());
        row = findRow(value, dataField_, 0, 0);
    }
    if (row >= 0) {
        // Selecting by code raises no ItemSelected, unlike choose(); only Change follows, if the
        // text differs.
        selectRow(row);
        showText(shownText(row));
        return;
    }
    // Clearing comes first because it also resets pendingDataValue_. When another column is shown,
    // the entry stays empty although DataValue returns the kept value.
    clearChoice();
    pendingDataValue_ = value;
    showText(dataField_ == displayField_ ? cellText(value, dataField_) : QString());
}

// ---------------------------------------------------------------------------------------------
// Keys and focus

bool LookupControl::handleKey(QKeyEvent* event) {
    // The answer true means that the key is used up and the edit does not see it; false lets the
    // edit handle it as usual.
    const bool open = isListVisible();
    // Arrows and Enter on the numeric keypad carry a modifier of their own; without dropping it
    // they would fail the tests for no modifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_F4:
            if (mods != Qt::NoModifier)
                return false;
            open ? closeList() : openList();
            return true;
        case Qt::Key_Down:
            if (mods == Qt::AltModifier) {
                open ? closeList() : openList();
                return true;
            }
            if (mods != Qt::NoModifier)
                return false;
            open ? moveCurrent(1) : openList();
            return true;
        case Qt::Key_Up:
            if (mods == Qt::AltModifier && open) {
                closeList();
                return true;
            }
            if (!open || mods != Qt::NoModifier)
                return false;
            moveCurrent(-1);
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            if (!open)
                return false;
            moveCurrent(event->key() == Qt::Key_PageDown ? list_->pageRows() : -list_->pageRows());
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // While the list is open, Enter is meant for it. If no row is current it only closes
            // the list, and a cell edit goes on until the next Enter.
            if (open) {
                const int row = list_->currentRow();
                if (row >= 0)
                    choose(row);
                else
                    closeList();
                return true;
            }
            if (editing_) {
                endCellEdit(EndReason::Commit);
                return true;
            }
            return false;
        case Qt::Key_Escape:
            // The first Escape closes the list and a second one cancels the cell edit.
            if (open) {
                closeList();
                return true;
            }
            if (editing_) {
                endCellEdit(EndReason::Cancel);
                return true;
            }
            return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            if (mods & Qt::ControlModifier)
                return false;
            // Noted now because choose() ends the edit and resets editing_. The Tab must still
            // count as used in that case, or it would move the focus once more.
            const bool wasEditing = editing_;
            if (open) {
                const int row = list_->currentRow();
                closeList();
                if (row >= 0)
                    choose(row);
            }
            if (wasEditing) {
                // Choosing has ended the editing already.
                endCellEdit(EndReason::Commit);
                return true;
            }
            if (!open)
                return false;
            // The key reached the control through its list: the focus moves on from here.
            focusNextPrevChild(event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return true;
        }
        default:
            return false;
    }
}

bool LookupControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress) {
            if (handleKey(static_cast<QKeyEvent*>(event)))
                return true;
        } else if (event->type() == QEvent::ShortcutOverride) {
            // Keys the control itself answers are not shortcuts of the window while it edits a
            // cell or shows its list.
            auto* key = static_cast<QKeyEvent*>(event);
            if ((editing_ || isListVisible()) &&
                (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                 key->key() == Qt::Key_Enter)) {
                // Accepting the override makes Qt deliver the key as a normal press, which then
                // reaches handleKey(), instead of firing a shortcut of the window.
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && editing_) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A popup, a menu or another window taking the focus is not leaving the cell, and
            // neither is a focus-out while the list is open. Anything else commits the edit.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::MenuBarFocusReason && !isListVisible())
                endCellEdit(EndReason::Commit);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LookupControl::forwardToEntry(QEvent* event) {
    // A key the entry leaves alone comes back here on its way to the window: let it go on.
    if (forwarding_) {
        event->ignore();
        return;
    }
    forwarding_ = true;
    // sendEvent() passes through the filter on the edit, so handleKey() sees forwarded keys just
    // like typed ones.
    QCoreApplication::sendEvent(edit_, event);
    forwarding_ = false;
}

void LookupControl::keyPressEvent(QKeyEvent* event) {
    forwardToEntry(event);
}

void LookupControl::keyReleaseEvent(QKeyEvent* event) {
    forwardToEntry(event);
}

void LookupControl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        closeList();
    QWidget::changeEvent(event);
}

void LookupControl::hideEvent(QHideEvent* event) {
    closeList();
    QWidget::hideEvent(event);
}

// ---------------------------------------------------------------------------------------------
// In-grid editing

void LookupControl::BeginCellEdit() {
    if (!grid_)
        return;
    BeginCellEdit(grid_->currentCellText());
}

void LookupControl::BeginCellEdit(const QString& cellText) {
    if (!grid_)
        return;
    // The earlier edit is stored first. That also takes the control home, so the place recorded
    // below is the window's and not the previous cell.
    if (editing_)
        endCellEdit(EndReason::Commit);
    QWidget* parent = grid_->cellEditorParent();
    if (!parent)
        return;
    if (parentWidget() != parent) {
        homeParent_ = parentWidget();
        homeGeometry_ = geometry();
        // Asks whether the control would show if its parent did, so the answer holds even while
        // the window itself is hidden.
        homeVisible_ = homeParent_ && isVisibleTo(homeParent_);
        reparented_ = true;
        setParent(parent);
    }
    closeList();
    clearChoice();
    // endCellEdit() compares with this text to tell a changed cell from an untouched one, and
    // Escape brings it back.
    startText_ = cellText;
    showText(cellText);
    editing_ = true;
    // The rectangle is in the new parent's coordinates, so it is set after the move. setParent()
    // hides a widget, which makes the show() below necessary.
    setGeometry(grid_->currentCellRect());
    show();
    raise();
    edit_->selectAll();
    edit_->setFocus(Qt::OtherFocusReason);
}

void LookupControl::endCellEdit(EndReason reason) {
    if (!editing_)
        return;
    // Reset first: giving the focus to the grid below sends the edit a focus-out, which would
    // otherwise end the same edit a second time.
    editing_ = false;
    closeList();
    QString text = Text();
    bool accepted = false;
    switch (reason) {
        case EndReason::Chosen:
            accepted = true;
            itemChosen_ = true;
            break;
        case EndReason::Cancel:
            showText(startText_);
            text = startText_;
            itemChosen_ = true;
            break;
        case EndReason::Commit:
            // Take a cell holding "Smith". Left as it is, nothing is stored; emptied or reduced to
            // blanks, an empty text is stored; changed to "Smit", it is stored only with
            // allowAddRecord_.
            if (text == startText_) {
                // Nothing was changed: the cell keeps what it had.
                itemChosen_ = true;
            } else if (text.trimmed().isEmpty()) {
                text.clear();
                accepted = true;
                itemChosen_ = false;
            } else {
                accepted = allowAddRecord_;
                itemChosen_ = false;
            }
            break;
    }
    CellEditorHost* host = grid_;
    QWidget* gridWidget = host ? host->cellEditorParent() : nullptr;
    const bool hadFocus = edit_->hasFocus();
    // The focus moves before hide(), since Qt would pass the focus of a hidden widget to some
    // other one. If the user has already gone elsewhere, hadFocus is false and the focus is not
    // pulled back.
    if (hadFocus && gridWidget)
        gridWidget->setFocus(Qt::OtherFocusReason);
    hide();
    if (reparented_) {
        // Back where the window placed the control.
        reparented_ = false;
        // Changing the parent hides the control again, so it is shown only if it was visible in
        // its own place.
        setParent(homeParent_);
        setGeometry(homeGeometry_);
        if (homeParent_ && homeVisible_)
            show();
    }
    // The host is told when the control has left the cell and no edit is running. EditDone comes
    // after it, so its handlers find the cell already dealt with.
    if (host)
        host->finishCellEdit(text, accepted);
    emit EditDone();
}

}  // namespace zanto
