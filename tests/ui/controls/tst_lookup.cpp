// The lookup controls Combo and ComboBox as a user meets them, on a small court in the real
// database: typing fills the list, the keyboard chooses, typed text is only ever a bound value,
// and a picker edits a grid cell in place.

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include "CourtFixtures.h"
#include "TestDatabase.h"
#include "WindowKeys.h"
#include "core/editor/AddressLoadStatements.h"
#include "core/lookup/AttorneyLookupStatements.h"
#include "core/lookup/ZipStatements.h"
#include "data/Database.h"
#include "ui/controls/CellEditorHost.h"
#include "ui/controls/Combo.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/LookupList.h"
#include "ui/controls/LookupListModel.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/VSFlexGrid.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// The two statements most of the pickers below run: kByName finds attorneys by the start of the
// name, kByNumber by the whole registration number. The tests read their columns by position,
// LAWRGS at 0, LAWNAM at 1 and LAWZIP at 7, so a new column order would break the checks that use
// listed(box, 1) or FindItem.
const QString kByName = AttorneyLookupStatements::ByNameSource();
const QString kByNumber = AttorneyLookupStatements::ByRegisSource();
// One caption per column, separated by tabs and matched by position: the first, Regis., heads
// column 0 and the eighth, Zip, heads column 7.
const QString kCaptions =
    QStringLiteral("Regis.\tAttorney\tActive\tStreet 1\tStreet 2\tCity\tState\tZip");

// A grid for the pickers to edit: a table widget that offers the in-place editing contract and
// records what it is told.
class TableHost : public QTableWidget, public CellEditorHost {
public:
    // The event list is kept by pointer and must outlive the table. The table's own editors are
    // switched off so that they don't compete with the picker. Each cell gets an item because
    // item() returns null for a cell that was never set, and the tests write to item(row, col)
    // directly.
    explicit TableHost(QStringList* events) : QTableWidget(3, 2), events_(events) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int r = 0; r < rowCount(); ++r)
            for (int c = 0; c < columnCount(); ++c)
                setItem(r, c, new QTableWidgetItem());
    }
    // visualRect() answers in viewport coordinates, so the picker must be a child of the viewport
    // for currentCellRect() to place it over the cell.
    QWidget* cellEditorParent() override { return viewport(); }
    QRect currentCellRect() const override { return visualRect(currentIndex()); }
    int currentRow() const override { return QTableWidget::currentRow(); }
    int currentCol() const override { return currentColumn(); }
    // With no current item the cell reads as empty text, so a caller needs no check for null.
    QString currentCellText() const override {
        const QTableWidgetItem* cell = currentItem();
        return cell ? cell->text() : QString();
    }
    // The call is recorded whether or not the text is accepted, which lets a test tell a refused
    // edit from one that was never finished. The text goes into the current cell, so the current
    // cell must still be the edited one when this is called.
    void finishCellEdit(const QString& text, bool accepted) override {
        events_->append(
            QStringLiteral("finishCellEdit(%1,%2)")
                .arg(text, accepted ? QStringLiteral("stored") : QStringLiteral("not stored")));
        if (accepted)
            item(currentRow(), currentCol())->setText(text);
    }

private:
    QStringList* events_;
};

// A window for the controls of a test, with a second input to move the focus to. It owns
// them.
struct Window {
    // Declared first because the layout is built on it in the constructor. The layout and the
    // added controls are its children, so it deletes them when the Window goes out of scope.
    QWidget widget;
    QVBoxLayout* layout;
    // Has no parent until open() puts it into the layout.
    QLineEdit* other;
    Window() : layout(new QVBoxLayout(&widget)), other(new QLineEdit) {
        other->setObjectName(QStringLiteral("other"));
        widget.resize(640, 400);
    }
    // Builds the control on the heap with the given arguments. Adding it to the layout makes it a
    // child of the window's widget, so the returned reference is valid as long as the Window is,
    // and the caller must not delete it.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto* control = new T(std::forward<Args>(args)...);
        layout->addWidget(control);
        return *control;
    }
    // Call this after the controls are added: the second input goes in last and so sits below
    // them. Waiting for the window to become active matters because a control has the keyboard
    // focus only in an active window, and the tests type right afterwards.
    bool open() {
        layout->addWidget(other);
        widget.show();
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget);
    }
};

// Keys go to the window the way the platform delivers them, so that an open list gets them.
// The shown texts of one column of the list.
QStringList listed(const LookupControl& control, int column) {
    // Reads the model and not the view, so the texts are the formatted ones and a hidden column
    // can be read too. Rows count from 0 here, while ListIndex() and FindItem() count from 1. A
    // row with too few columns gives an empty string.
    QStringList out;
    const LookupListModel* model = control.list()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->rowText(r).value(column);
    return out;
}

// Sets the picker up through its named settings, as text and number values. The data field and the
// displayed field are left at their defaults, which is column 0 for both, as byNumber in
// dataValueSelectsTheRow() shows. A test that wants the name in the input sets the display field
// to 1 itself.
void setUpAttorneyPicker(ComboBox& box, const QString& source) {
    box.setSetting(QStringLiteral("recordsource"), source);
    box.setSetting(QStringLiteral("headercaptions"), kCaptions);
    box.setSetting(QStringLiteral("keyitems"), QStringLiteral("LAWRGS|LAWNAM"));
    box.setSetting(QStringLiteral("maxlength"), 35);
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and once per row for those
// with a _data function. So each run starts from the same ten LAWADR rows, three service types and
// four zip codes.
class LookupTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(TestDatabase::clear());
        Database::failStatement(0);
        // 101 has a second address under another name, which no lookup lists; 108 and 109 tell
        // a literal % from a wildcard, 106 and 107 a literal _.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWACT,LAWST1,LAWCTY,LAWSTA,LAWZIP) "
            "VALUES (101,1,'SMITH, JOHN','Y','1 MAIN ST','SPRINGFIELD','IL',62701),"
            "(101,2,'SMITHSON LLP','Y','9 OAK ST','SPRINGFIELD','IL',62702),"
            "(102,1,'SMITH, JANE','Y','2 ELM ST','PEORIA','IL',61602),"
            "(103,1,'SMITHERS, AL','N','3 ASH ST','PEORIA','IL',61603),"
            "(104,1,'SMYTHE, BO','Y','4 FIR ST','DECATUR','IL',62521),"
            "(105,1,'O''BRIEN, PAT','Y','5 BAY ST','DECATUR','IL',62522),"
            "(106,1,'A_B LAW','Y','6 LOT ST','URBANA','IL',61801),"
            "(107,1,'AXB LAW','Y','7 LOT ST','URBANA','IL',61801),"
            "(108,1,'100% LEGAL','Y','8 LOT ST','URBANA','IL',61801),"
            "(109,1,'100 MAIN LAW','Y','9 LOT ST','URBANA','IL',61801)")));
        // dataValueSelectsTheRow() picks code 2 from these and uses 9 as a code that has no row.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.ARYSVCTYP (SVCTYPCOD,SVCTYPWRD) VALUES (1,'Mail'),(2,'Email'),"
            "(3,'Fax')")));
        // The two SPRINGFIELD rows differ in state and zip, which gives equal rows once only the
        // city is selected. Zip 501 has fewer than five digits, to show the zero padding.
        QVERIFY(insertZips({{62701, QStringLiteral("SPRINGFIELD"), QStringLiteral("IL")},
                            {65801, QStringLiteral("SPRINGFIELD"), QStringLiteral("MO")},
                            {501, QStringLiteral("SPRING VALLEY"), QStringLiteral("NY")},
                            {61602, QStringLiteral("PEORIA"), QStringLiteral("IL")}}));
    }

    // The runs that expect no statement leave their armed failure unused, so it has to be disarmed
    // here or it would hit the first statement of whatever runs next.
    void cleanup() { Database::failStatement(0); }

    // Follows one lookup from the first key to the choice, then checks that further typing undoes
    // the choice. The arrow keys only move the current row; Return is what chooses.
    void typedPrefixListsAddressOnesAndKeyboardChooses() {
        MessageBox::TestHook hook;
        Window w;
        ComboBox& box = w.add<ComboBox>();
        setUpAttorneyPicker(box, kByName);
        // With the data field on the name column, DataValue() gives the name and not the
        // registration number.
        box.setDataField(1);
        box.setDataFieldToDisplay(1);
        QSignalSpy selected(&box, &ComboBox::ItemSelected);
        QStringList seenAtSelection;
        // The slot reads the control while the signal is being sent, so the chosen row and the
        // text must both be in place before ItemSelected goes out. It also reads fields in three
        // ways, once with the field name in lower case.
        connect(&box, &ComboBox::ItemSelected, this, [&] {
            seenAtSelection << box.SelectedItem()["LAWRGS"].toString()
                            << box.SelectedItem().text(QStringLiteral("lawnam"))
                            << box.SelectedItem().value(QStringLiteral("LAWCTY")).toString()
                            << box.Text();
        });
        QVERIFY(w.open());
        box.SetFocus();

        type(&box, QStringLiteral("SMITH"));
        QVERIFY(box.isListVisible());
        // Sorted by name, the comma comes before the E of SMITHERS. SMITHSON LLP also starts with
        // SMITH but is a second address, so it is left out, while SMITHERS, AL is listed although
        // its LAWACT is N.
        QCOMPARE(listed(box, 1), (QStringList{"SMITH, JANE", "SMITH, JOHN", "SMITHERS, AL"}));
        QCOMPARE(box.ListCount(), 3);
        QCOMPARE(box.ColumnCaption(0), QStringLiteral("Regis."));
        QCOMPARE(box.list()->model()->headerData(7, Qt::Horizontal).toString(),
                 QStringLiteral("Zip"));
        // The first row is current as soon as the list opens, so Return can choose it without an
        // arrow key. Rows count from 1.
        QCOMPARE(box.ListIndex(), 1);

        // The comma makes the prefix "SMITH,", which drops SMITHERS, AL and leaves the two SMITH
        // rows.
        type(&box, QStringLiteral(","));
        QCOMPARE(box.ListCount(), 2);
        // The current row goes 1, 2, 1, 2, and none of these moves may count as a selection.
        press(&box, Qt::Key_Down);
        press(&box, Qt::Key_Up);
        press(&box, Qt::Key_Down);
        QCOMPARE(box.ListIndex(), 2);
        QCOMPARE(selected.count(), 0);
        press(&box, Qt::Key_Return);

        QCOMPARE(selected.count(), 1);
        QCOMPARE(seenAtSelection,
                 (QStringList{"101", "SMITH, JOHN", "SPRINGFIELD", "SMITH, JOHN"}));
        QVERIFY(!box.isListVisible());
        QVERIFY(box.ItemChosen());
        QCOMPARE(box.DataValue().toString(), QStringLiteral("SMITH, JOHN"));
        QVERIFY(hook.shown().isEmpty());

        // Typing again drops the choice; Escape closes the list without choosing.
        type(&box, QStringLiteral("X"));
        // The text is now "SMITH, JOHNX", which no longer stands for the chosen row.
        QVERIFY(box.SelectedItem().isEmpty());
        QVERIFY(!box.ItemChosen());
        // Two steps back give "SMITH, JOHN" and then "SMITH, JOH". That is a prefix of a listed
        // name, so the list is open again.
        press(&box, Qt::Key_Backspace);
        press(&box, Qt::Key_Backspace);
        QVERIFY(box.isListVisible());
        // Escape closes the list but leaves the typed text as it is, and the selection count stays
        // at 1.
        press(&box, Qt::Key_Escape);
        QVERIFY(!box.isListVisible());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(box.Text(), QStringLiteral("SMITH, JOH"));
    }

    // Covers Combo with the mouse, the names under which a chosen field can be read, how often
    // Change is sent, and the listing of equal rows.
    void comboChoosesByClickAndReadsFieldsByName() {
        Window w;
        Combo& city = w.add<Combo>();
        city.setSetting(QStringLiteral("recordsource"), ZipStatements::CityLookupSource());
        // These names are given to the columns by position. They add to the field names of the
        // statement and don't replace them: the zip is read below both as Col3 and as zipkey.
        city.setSetting(QStringLiteral("keyitems"), QStringLiteral("Col1|Col2|Col3"));
        city.setSetting(QStringLiteral("headercaptions"), QStringLiteral("City|State|Zip"));
        // One format per column, by position. The first two are empty and leave city and state as
        // they are; the third pads the zip to five digits, so 501 is listed as 00501.
        city.setSetting(QStringLiteral("formatitems"), QStringLiteral("||00000"));
        city.setSetting(QStringLiteral("allowduplicates"), QStringLiteral("True"));
        city.setSetting(QStringLiteral("maxlength"), 20);
        QSignalSpy changes(&city, &Combo::Change);
        QSignalSpy selected(&city, &Combo::ItemSelected);
        QVERIFY(w.open());
        city.SetFocus();

        type(&city, QStringLiteral("SPRING"));
        // SPRING VALLEY sorts before SPRINGFIELD because a space comes before F. PEORIA doesn't
        // match the prefix.
        QCOMPARE(listed(city, 2), (QStringList{"00501", "62701", "65801"}));
        QTableView* view = city.list()->view();
        // The click goes to the viewport, since that is the widget that takes an item view's mouse
        // events and the one visualRect() refers to. Model rows count from 0, so row 2 is the
        // third one, SPRINGFIELD in MO.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(2, 0)).center());

        QCOMPARE(selected.count(), 1);
        QCOMPARE(city.Text(), QStringLiteral("SPRINGFIELD"));
        QCOMPARE(city.SelectedItem().text(QStringLiteral("ZIPSTA")), QStringLiteral("MO"));
        // The list shows formatted text, but the chosen item still gives the field's number.
        QCOMPARE(city.SelectedItem()["Col3"].toInt(), 65801);
        QCOMPARE(city.SelectedItem()[QStringLiteral("zipkey")].toInt(), 65801);
        // Six keystrokes and the chosen city's text.
        QCOMPARE(changes.count(), 7);
        // Text set by the program sends Change just as typing does, and it drops the chosen row.
        city.setText(QStringLiteral("PEORIA"));
        QCOMPARE(changes.count(), 8);
        QVERIFY(city.SelectedItem().isEmpty());

        // Equal rows are listed once unless duplicates are allowed.
        city.setRecordSource(QStringLiteral(
            "Select ZIPCTY From LEXLIB.ZIPDTA Where ZIPCTY Like '&TEXT%' Order By ZIPCTY"));
        // The typed text takes the place of &TEXT. SPRINGF leaves out SPRING VALLEY, and as only
        // the city is selected, zips 62701 and 65801 give two equal rows.
        city.setText(QStringLiteral("SPRINGF"));
        city.LoadList();
        QCOMPARE(listed(city, 0), (QStringList{"SPRINGFIELD", "SPRINGFIELD"}));
        // The same statement and text are loaded again, so the setting alone turns two rows into
        // one.
        city.setSetting(QStringLiteral("allowduplicates"), QStringLiteral("False"));
        city.LoadList();
        QCOMPARE(listed(city, 0), QStringList{"SPRINGFIELD"});
    }

    // "before" is typed while statements may still run, "after" once the failure is armed. "runs"
    // tells whether the text as a whole is a number that may be looked up, and "names" what the
    // list then holds.
    void numberLookupRunsOnlyForWholeNumbers_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("digits find the attorney") << ""
                                                  << "102" << true << QStringList{"SMITH, JANE"};
        QTest::newRow("an unknown number finds nothing") << ""
                                                         << "555" << true << QStringList{};
        QTest::newRow("letters run nothing") << ""
                                             << "ABC" << false << QStringList{};
        // 102 on its own lists SMITH, JANE. The added x must empty and close that list, not leave
        // the old row standing.
        QTest::newRow("a letter after digits runs nothing") << "102"
                                                            << "x" << false << QStringList{};
        QTest::newRow("statement text runs nothing") << ""
                                                     << "' Or 1=1 --" << false << QStringList{};
        // 999999999 still fits into 32 bits. The next digit makes 9999999999, which is above the
        // limit of 2147483647, so neither of the last two keystrokes may run the statement.
        QTest::newRow("number beyond 32 bits runs nothing") << "999999999"
                                                            << "99" << false << QStringList{};
    }

    // The statement may only run where the typed text is a whole number: a failure is armed
    // for the next statement before the last keystrokes, so that any statement run shows it.
    void numberLookupRunsOnlyForWholeNumbers() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, runs);
        QFETCH(QStringList, names);
        MessageBox::TestHook hook;
        Window w;
        ComboBox& box = w.add<ComboBox>();
        setUpAttorneyPicker(box, kByNumber);
        QVERIFY(w.open());
        box.SetFocus();

        type(&box, before);
        // Arming must wait until "before" is typed: the digits of 102 are lookups of their own and
        // would use up the failure too early.
        if (!runs)
            Database::failStatement(1);
        type(&box, after);
        // Text that can't be looked up is still kept in the input, not refused or cut.
        QCOMPARE(box.Text(), before + after);
        QCOMPARE(listed(box, 1), names);
        // The list is open exactly when there is a row to show, so an unknown number such as 555
        // opens nothing.
        QCOMPARE(box.isListVisible(), !names.isEmpty());
        QCOMPARE(hook.shown().size(), 0);
    }

    // Each row gives a typed text and the names it may list. The characters with a meaning in SQL
    // or in a Like pattern must count as plain characters of the name.
    void typedTextIsOnlyAPrefix_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a quote is a character of the name")
            << "O'BR" << QStringList{"O'BRIEN, PAT"};
        // If the typed percent sign worked as a wildcard, 100 MAIN LAW would be listed as well.
        QTest::newRow("a percent sign is a character of the name")
            << "100%" << QStringList{"100% LEGAL"};
        // As a wildcard it would match each name in the table; as a character it would have to be
        // the first one of a name, and no name starts with it.
        QTest::newRow("a lone percent sign matches no name") << "%" << QStringList{};
        // As a wildcard the underscore would match the X of AXB LAW too.
        QTest::newRow("an underscore is a character of the name") << "A_" << QStringList{"A_B LAW"};
        QTest::newRow("statement text matches no name") << "' Or 1=1 --" << QStringList{};
        QTest::newRow("a closing literal and a second statement match no name")
            << "X'; Delete From LEXLIB.LAWADR --" << QStringList{};
    }

    void typedTextIsOnlyAPrefix() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        MessageBox::TestHook hook;
        Window w;
        ComboBox& box = w.add<ComboBox>();
        setUpAttorneyPicker(box, kByName);
        QVERIFY(w.open());
        box.SetFocus();

        // The text arrives key by key, so its beginnings are looked up on the way, such as the
        // lone quote that starts the statement text.
        type(&box, typed);
        QCOMPARE(listed(box, 1), names);
        QCOMPARE(hook.shown().size(), 0);
        // All ten rows from init(), the second address of 101 included, must still be there after
        // the text that contains a Delete.
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.LAWADR")),
                 QStringList{"10"});
    }

    // Covers setting the value from the program instead of by typing. No window is opened, so none
    // of this depends on the control being shown.
    void dataValueSelectsTheRow() {
        ComboBox service;
        service.setSetting(QStringLiteral("recordsource"),
                           AddressLoadStatements::ServiceTypeListSource());
        service.setSetting(QStringLiteral("keyitems"), QStringLiteral("Col0|Col1"));
        // Hides the code column in the view only. The model still has it, and the data field set
        // next depends on that.
        service.setSetting(QStringLiteral("hiddenitems"), QStringLiteral("0"));
        // The value is the code in column 0 while the input shows the word from column 1, so value
        // 2 shows as Email.
        service.setSetting(QStringLiteral("datafield"), 0);
        service.setSetting(QStringLiteral("datafieldtodisplay"), 1);
        QSignalSpy selected(&service, &ComboBox::ItemSelected);
        service.LoadList();
        QCOMPARE(service.ListCount(), 3);
        QVERIFY(service.list()->view()->isColumnHidden(0));

        service.setDataValue(2);
        QCOMPARE(service.Text(), QStringLiteral("Email"));
        QCOMPARE(service.DataValue().toInt(), 2);
        // Email is the second row, which means the list isn't sorted by word; in that order it
        // would come first.
        QCOMPARE(service.ListIndex(), 2);
        QCOMPARE(service.SelectedItem().text(QStringLiteral("Col1")), QStringLiteral("Email"));
        QVERIFY(service.ItemChosen());

        // No row has code 9. The text becomes empty and no item is selected, but the value itself
        // is kept and can be read back.
        service.setDataValue(9);
        QCOMPARE(service.Text(), QString());
        QCOMPARE(service.DataValue().toInt(), 9);
        QVERIFY(service.SelectedItem().isEmpty());
        // ItemSelected stands for a choice made by the user, so neither of the two values set by
        // the program may send it.
        QCOMPARE(selected.count(), 0);

        // A lookup whose data field is shown looks the value up.
        ComboBox byName;
        setUpAttorneyPicker(byName, kByName);
        byName.setDataField(1);
        byName.setDataFieldToDisplay(1);
        // LoadList() isn't called first: setting the value has to run the lookup itself to find
        // the row.
        byName.setDataValue(QStringLiteral("SMITH, JANE"));
        QCOMPARE(byName.SelectedItem()["LAWRGS"].toInt(), 102);
        QCOMPARE(byName.Text(), QStringLiteral("SMITH, JANE"));
        ComboBox byNumber;
        setUpAttorneyPicker(byNumber, kByNumber);
        // Data field and display field are both at their default here, so 104 is matched against
        // LAWRGS and is also the text shown.
        byNumber.setDataValue(104);
        QCOMPARE(byNumber.SelectedItem()["LAWNAM"].toString(), QStringLiteral("SMYTHE, BO"));
        QCOMPARE(byNumber.Text(), QStringLiteral("104"));
    }

    // ListOpening is sent once the rows are loaded but before the list is shown, so a window can
    // look for a row and make it current. That row must then be the one Enter chooses.
    void listOpeningLetsTheWindowPreselectARow() {
        Window w;
        ComboBox& box = w.add<ComboBox>();
        setUpAttorneyPicker(box, kByName);
        box.setDataFieldToDisplay(1);
        QList<bool> visibleAtOpening;
        connect(&box, &ComboBox::ListOpening, this, [&] {
            visibleAtOpening << box.isListVisible();
            // FindItem() returns a row counted from 1, or -1 when nothing matches, so only a
            // positive result may be passed on to setListIndex().
            const int found = box.FindItem(QStringLiteral("103"), box.ColumnIndex("LAWRGS"), 0, 0);
            if (found > 0)
                box.setListIndex(found);
        });
        QSignalSpy selected(&box, &ComboBox::ItemSelected);
        QVERIFY(w.open());
        box.SetFocus();

        type(&box, QStringLiteral("SMI"));
        QCOMPARE(visibleAtOpening.value(0), false);
        // The signal is sent for each of the keys S, M and I, also when the list is already open
        // from the key before. Only the first value, taken with the list still closed, is certain
        // to be false.
        QCOMPARE(visibleAtOpening.size(), 3);
        QCOMPARE(box.FindItem(QStringLiteral("102"), 0, 0, 0), 1);
        // With 0 as the last argument the whole text must match, ignoring case. With 1, as in the
        // next line, the beginning is enough, so SMITHE finds SMITHERS, AL.
        QCOMPARE(box.FindItem(QStringLiteral("smithers, al"), 1, 0, 0), 3);
        QCOMPARE(box.FindItem(QStringLiteral("SMITHE"), 1, 0, 1), 3);
        QCOMPARE(box.FindItem(QStringLiteral("999"), 0, 0, 0), -1);
        QCOMPARE(box.ColumnIndex(QStringLiteral("lawzip")), 7);
        QCOMPARE(box.ColumnIndex(QStringLiteral("NOSUCH")), -1);
        // The row set in the slot has outlasted the opening; without it the current row would be
        // the first.
        QCOMPARE(box.ListIndex(), 3);
        // This is the Enter key of the number pad, which has a key code of its own and must choose
        // just as Return does.
        press(&box, Qt::Key_Enter);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(box.SelectedItem()["LAWRGS"].toInt(), 103);
    }

    // The statement is exchanged while the control is in use and its list is filled.
    void recordSourceChangesAtRunTime() {
        Window w;
        ComboBox& box = w.add<ComboBox>();
        setUpAttorneyPicker(box, kByName);
        QVERIFY(w.open());
        box.SetFocus();
        type(&box, QStringLiteral("SM"));
        QCOMPARE(box.ListCount(), 4);

        // Set by property name, and checked through the getter in the next line.
        box.setProperty("RecordSource", kByNumber);
        QCOMPARE(box.RecordSource(), kByNumber);
        // The four rows of the old statement must go at once, as they don't belong to the new one.
        QCOMPARE(box.ListCount(), 0);
        // SM is still in the input. Without clearing it the text would become SM104, which is no
        // whole number and would find nothing.
        box.setText(QString());
        type(&box, QStringLiteral("104"));
        QCOMPARE(listed(box, 1), QStringList{"SMYTHE, BO"});
        // Loading again replaces the row and doesn't add a second one.
        box.LoadList();
        QCOMPARE(box.ListCount(), 1);
    }

    void inGridChoosingEndsTheEdit() {
        // Declared before the window so that it outlives the grid, which holds a pointer to it.
        QStringList events;
        Window w;
        TableHost& grid = w.add<TableHost>(&events);
        // The picker starts as a hidden child of the window and outside its layout.
        // BeginCellEdit() moves it into the grid's viewport, where it takes the geometry of the
        // cell.
        ComboBox& picker = *new ComboBox(&w.widget);
        picker.hide();
        setUpAttorneyPicker(picker, kByName);
        picker.setDataFieldToDisplay(1);
        // From here on the picker works through the grid's CellEditorHost methods, which supply
        // the cell's text and place and take the result.
        picker.setGrid(&grid);
        connect(&picker, &ComboBox::ItemSelected, this, [&] {
            events
                << QStringLiteral("ItemSelected(%1)").arg(picker.SelectedItem()["LAWRGS"].toInt());
        });
        connect(&picker, &ComboBox::EditDone, this, [&] {
            events << QStringLiteral("EditDone(%1)").arg(picker.ItemChosen() ? "chosen" : "none");
        });
        QVERIFY(w.open());
        // The current cell is what the host reports to the picker, so it has to be set before
        // BeginCellEdit().
        grid.setCurrentCell(1, 1);
        grid.setFocus();

        picker.BeginCellEdit();
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.parentWidget(), grid.viewport());
        QCOMPARE(picker.geometry(), grid.visualRect(grid.currentIndex()));
        QVERIFY(picker.editor()->hasFocus());
        QCOMPARE(picker.Text(), QString());

        // This prefix leaves only SMITH, JANE, which is current when the list opens, so Return
        // chooses it right away.
        type(&picker, QStringLiteral("SMITH, JA"));
        QVERIFY(picker.isListVisible());
        press(&picker, Qt::Key_Return);

        // The order is part of the contract: the selection is announced first, then the text goes
        // into the cell, and EditDone comes last, when the cell already holds the new text.
        QCOMPARE(events, (QStringList{"ItemSelected(102)", "finishCellEdit(SMITH, JANE,stored)",
                                      "EditDone(chosen)"}));
        QCOMPARE(grid.item(1, 1)->text(), QStringLiteral("SMITH, JANE"));
        QVERIFY(!picker.isVisible());
        QVERIFY(!picker.isEditingCell());
        // The focus must return to the grid; whether the table or its viewport holds it makes no
        // difference.
        QVERIFY(grid.hasFocus() || grid.viewport()->hasFocus());
    }

    // Runs the same edit over VSFlexGrid, and this time the cell already holds a text.
    void inGridEditOverTheSuiteGridStartsWithTheCellText() {
        Window w;
        VSFlexGrid& grid = w.add<VSFlexGrid>();
        grid.setCols(2);
        grid.setRows(3);
        // Row 0 is the fixed heading, so row 2, the last of the three, is an ordinary cell.
        grid.setFixedRows(1);
        grid.setFixedCols(0);
        grid.setEditable(2);
        grid.setTextMatrix(2, 1, QStringLiteral("JONES, MARY"));
        ComboBox& picker = *new ComboBox(&w.widget);
        picker.hide();
        setUpAttorneyPicker(picker, kByName);
        picker.setDataFieldToDisplay(1);
        picker.setGrid(&grid);
        QVERIFY(w.open());
        grid.setRow(2);
        grid.setCol(1);

        picker.BeginCellEdit();
        QCOMPARE(picker.Text(), QStringLiteral("JONES, MARY"));
        QCOMPARE(picker.geometry(), grid.currentCellRect());
        // Selects the cell's text so that the typed one replaces it. Otherwise both would end up
        // in the input and no name would match.
        picker.editor()->selectAll();
        type(&picker, QStringLiteral("SMITH, JA"));
        press(&picker, Qt::Key_Return);
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("SMITH, JANE"));
        QVERIFY(!picker.isEditingCell());
    }

    // "keys" is typed after the cell's text is cleared, so an empty value means clear only, while
    // "-" leaves the input untouched. "leave" names the way out of the edit, and "events" lists
    // what the grid and the window are told, in that order.
    void inGridEditEnds_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("cellAfter");
        QTest::newRow("clearing and leaving removes the item")
            << "SMITH, JOHN"
            << ""
            << "click elsewhere" << QStringList{"finishCellEdit(,stored)", "EditDone(none)"} << "";
        QTest::newRow("clearing and Enter removes the item")
            << "SMITH, JOHN"
            << ""
            << "Enter" << QStringList{"finishCellEdit(,stored)", "EditDone(none)"} << "";
        // SMI is only the start of a name. The grid is told the text but also that it isn't
        // accepted, so the cell keeps SMITH, JOHN.
        QTest::newRow("typed text without a choice is no item and is not stored")
            << "SMITH, JOHN"
            << "SMI"
            << "Escape, then Tab" << QStringList{"finishCellEdit(SMI,not stored)", "EditDone(none)"}
            << "SMITH, JOHN";
        // The cell's own text is put back before the edit ends. That is why SMITH, JOHN is
        // reported and not SMI, and why the picker counts as having an item.
        QTest::newRow("Escape keeps the cell's item")
            << "SMITH, JOHN"
            << "SMI"
            << "Escape twice"
            << QStringList{"finishCellEdit(SMITH, JOHN,not stored)", "EditDone(chosen)"}
            << "SMITH, JOHN";
        // An untouched cell counts as unchanged even when it is empty. This sets it apart from the
        // first row, where the user emptied the cell and the empty text is stored.
        QTest::newRow("leaving an empty cell untouched changes nothing")
            << ""
            << "-"
            << "click elsewhere" << QStringList{"finishCellEdit(,not stored)", "EditDone(chosen)"}
            << "";
    }

    void inGridEditEnds() {
        QFETCH(QString, cell);
        QFETCH(QString, keys);
        QFETCH(QString, leave);
        QFETCH(QStringList, events);
        QFETCH(QString, cellAfter);
        QStringList seen;
        Window w;
        TableHost& grid = w.add<TableHost>(&seen);
        ComboBox& picker = *new ComboBox(&w.widget);
        picker.hide();
        setUpAttorneyPicker(picker, kByName);
        picker.setDataFieldToDisplay(1);
        picker.setGrid(&grid);
        QSignalSpy selected(&picker, &ComboBox::ItemSelected);
        connect(&picker, &ComboBox::EditDone, this, [&] {
            seen << QStringLiteral("EditDone(%1)").arg(picker.ItemChosen() ? "chosen" : "none");
        });
        QVERIFY(w.open());
        // The text must be in the cell before the edit begins, because the picker takes it over at
        // that moment.
        grid.item(2, 1)->setText(cell);
        grid.setCurrentCell(2, 1);
        grid.setFocus();

        picker.BeginCellEdit();
        QCOMPARE(picker.Text(), cell);
        if (keys != QLatin1String("-")) {
            // Selecting all and deleting empties the input the way a user would, so the picker
            // sees an edit even when no keys follow.
            press(&picker, Qt::Key_A, Qt::ControlModifier);
            press(&picker, Qt::Key_Delete);
            type(&picker, keys);
        }
        if (leave == QLatin1String("click elsewhere")) {
            QTest::mouseClick(w.other, Qt::LeftButton);
            QVERIFY(w.other->hasFocus());
        } else if (leave == QLatin1String("Enter")) {
            press(&picker, Qt::Key_Return);
        } else if (leave == QLatin1String("Escape, then Tab")) {
            // The first Escape only closes the list that SMI opened; the edit goes on until Tab
            // moves the focus away.
            press(&picker, Qt::Key_Escape);
            QVERIFY(picker.isEditingCell());
            press(&picker, Qt::Key_Tab);
        } else {
            // The first Escape closes the list, the second gives up the edit.
            press(&picker, Qt::Key_Escape);
            press(&picker, Qt::Key_Escape);
        }
        QCOMPARE(seen, events);
        QCOMPARE(grid.item(2, 1)->text(), cellAfter);
        // None of these ways out is a choice from the list, so ItemSelected must stay silent in
        // each row.
        QCOMPARE(selected.count(), 0);
        QVERIFY(!picker.isVisible());
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(LookupTest)
#include "tst_lookup.moc"
