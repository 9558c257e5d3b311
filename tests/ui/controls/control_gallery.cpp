// Shows one of each of the suite's input controls in a window, filled with sample values, for a
// screenshot (under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" control_gallery, then
// import -window root). With --screenshot FILE it saves the window itself and exits.

#include <QApplication>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "core/editor/AddressLoadStatements.h"
#include "core/lookup/AttorneyLookupStatements.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CaseNumber.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/Combo.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DataLabel.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/PhoneNumber.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/SSN.h"
#include "ui/controls/TextSQL.h"
#include "ui/controls/Year.h"
#include "ui/controls/ZipCode.h"
#include "ui/grid/GridColors.h"
#include "ui/grid/VSFlexGrid.h"
#include "ui/mail/EMailLinks.h"

using namespace zanto;

namespace {

// The entries (left column).
QGroupBox* entries(QWidget* parent) {
    // Every control is created with the box as its parent, and the box belongs to the window, so
    // the window's destruction deletes them all and nothing here is freed by hand.
    auto* box = new QGroupBox(QStringLiteral("Entries"), parent);
    auto* form = new QFormLayout(box);

    auto* name = new AlphaMericBox(box);
    name->setObjectName(QStringLiteral("txtLAWNAM"));
    name->setCasetype(AlphaMericBox::UpperCase);
    name->setMaxlength(35);
    name->setText(QStringLiteral("DARROW, CLARENCE S"));
    form->addRow(QStringLiteral("AlphaMericBox (casetype 1):"), name);

    auto* regis = new AlphaMericBox(box);
    regis->setObjectName(QStringLiteral("txtLAWRGS"));
    regis->setDatatype(AlphaMericBox::Digits);
    regis->setAlignment(AlphaMericBox::Right);
    regis->setMaxlength(9);
    // Seven digits, within the limit of nine set on the line above.
    regis->setValue(6201234);
    form->addRow(QStringLiteral("AlphaMericBox (digits):"), regis);

    auto* phone = new PhoneNumber(box);
    phone->setObjectName(QStringLiteral("txtLAWPHN"));
    phone->setText(QStringLiteral("2175550134"));
    form->addRow(QStringLiteral("PhoneNumber:"), phone);

    auto* ssn = new SSN(box);
    ssn->setObjectName(QStringLiteral("ssnLAWSSN"));
    // A social security number has nine digits and an integer can't carry a leading zero, so these
    // eight digits stand for 012-34-5678.
    ssn->setValue(12345678);
    form->addRow(QStringLiteral("SSN:"), ssn);

    auto* zip = new ZipCode(box);
    zip->setObjectName(QStringLiteral("zipLAWZIP"));
    zip->setHighlightonfocus(true);
    // Nine digits are a ZIP+4 code in one number: 62701 and 1234.
    zip->setNumber(627011234);
    form->addRow(QStringLiteral("ZipCode:"), zip);

    auto* date = new DatePicker(box);
    date->setObjectName(QStringLiteral("dtpLAWADT"));
    date->setMaxDate(QDate::currentDate());
    // The number reads as year, month and day, 20240315 being 15 March 2024, which lies before the
    // upper limit of today set above.
    date->setDateNumber(20240315);
    form->addRow(QStringLiteral("DatePicker:"), date);

    // No date is ever set on this one, so it shows the control as it looks when first created.
    auto* noDate = new DatePicker(box);
    noDate->setObjectName(QStringLiteral("dtpEmpty"));
    form->addRow(QStringLiteral("DatePicker (no date):"), noDate);

    auto* year = new Year(box);
    year->setObjectName(QStringLiteral("cboLAWBNDYER"));
    year->setValue(2019);
    form->addRow(QStringLiteral("Year:"), year);

    auto* active = new CheckBox(box);
    active->setObjectName(QStringLiteral("chkLAWACT"));
    active->setCaption(QStringLiteral("Active"));
    active->setValue(QStringLiteral("Y"));
    form->addRow(QStringLiteral("CheckBox:"), active);

    auto* user = new DataLabel(box);
    user->setObjectName(QStringLiteral("lblLAWUSR"));
    user->setCaption(QStringLiteral("CLERK7"));
    form->addRow(QStringLiteral("DataLabel:"), user);

    auto* balance = new DataLabel(box);
    balance->setObjectName(QStringLiteral("lblBNDBAL"));
    balance->setAlignment(1);
    balance->setCaption(QStringLiteral("$1,250.00"));
    form->addRow(QStringLiteral("DataLabel (right):"), balance);
    return box;
}

// The search entries and the progress bar (right column).
QGroupBox* searching(QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Searching and progress"), parent);
    auto* layout = new QVBoxLayout(box);

    layout->addWidget(new QLabel(QStringLiteral("CaseNumber:"), box));
    auto* cas = new CaseNumber(box);
    cas->setObjectName(QStringLiteral("cas"));
    // The case number is given part by part, here 2019, CF, 123, P and 1, not as one string.
    cas->setYear(2019);
    cas->setCaseType(QStringLiteral("CF"));
    cas->setSequence(123);
    cas->setLitigantType(QStringLiteral("P"));
    cas->setLitigantNumber(1);
    layout->addWidget(cas);

    layout->addWidget(new QLabel(QStringLiteral("TextSQL:"), box));
    auto* sql = new TextSQL(box);
    sql->setObjectName(QStringLiteral("txtSQL"));
    sql->setLibrary(QStringLiteral("LEXLIB"));
    sql->setTable(QStringLiteral("LAWADR"));
    // Only the condition and the ordering are in the text; the table they apply to is named apart,
    // by the library and table set above.
    sql->setText(QStringLiteral("LAWCTY = 'SPRINGFIELD' And LAWACT = 'Y' Order By LAWNAM"));
    sql->setMinimumHeight(70);
    layout->addWidget(sql);

    layout->addWidget(new QLabel(QStringLiteral("ProgressBar (shown over the Exit button):"), box));
    // Created without a parent; addLayout below hands it to the column's layout, which then owns
    // it. The two buttons have no handlers, so pressing them does nothing.
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save"), box);
    auto* exit = new QPushButton(QStringLiteral("Exit"), box);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setMinimumWidth(220);
    buttons->addWidget(save);
    buttons->addWidget(exit);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Left out of the layout on purpose of its placement: the bar is a plain child of the box, so
    // it takes no room in the column and its position comes from ShowAt alone.
    auto* progress = new ProgressBar(box);
    progress->setObjectName(QStringLiteral("prgBar"));
    progress->setShowpercentage(true);
    // Placed once the window has its layout.
    QTimer::singleShot(0, progress, [progress, exit] {
        // Runs from the event loop in main, after the window was shown, when the Exit button has
        // its real position and size; called directly here, it would find a button not yet laid
        // out. The bar is also the timer's context object, so the call is dropped if the bar is
        // destroyed first.
        progress->ShowAt(8, exit);
        progress->setValue(3);
        progress->setText(QStringLiteral("Updating civil cases..."));
    });

    // The mail slot isn't added to the layout; the label below stands for it in the window. That
    // text is put together once and doesn't follow later changes of the slot.
    auto* slot = new MailSlot(box);
    slot->setObjectName(QStringLiteral("mailslot"));
    auto* slotState = new QLabel(box);
    slot->setListening(true);
    slotState->setText(QStringLiteral("MailSlot: listening (%1)")
                           .arg(MailSlot::listensAcrossProcesses()
                                    ? QStringLiteral("this user's processes")
                                    : QStringLiteral("this process only")));
    layout->addWidget(slotState);
    layout->addStretch(1);
    return box;
}

// The lookup kinds and the grid (right column); the lookups read the database named by
// --database, so the name picker lists real attorneys.
QGroupBox* lookups(QWidget* parent, ComboBox** namePicker) {
    auto* box = new QGroupBox(QStringLiteral("Lookups and grid"), parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(QStringLiteral("Combo (state):"), box));
    auto* state = new Combo(box);
    state->setObjectName(QStringLiteral("cboLAWSTA"));
    state->setRecordSource(AddressLoadStatements::StateListSource());
    state->setHeaderCaptions(QStringLiteral("State|Name"));
    // Names the columns in the same order as the captions above, separated by bars: STACOD under
    // State, STADSC under Name.
    state->setKeyItems(QStringLiteral("STACOD|STADSC"));
    state->setText(QStringLiteral("IL"));
    layout->addWidget(state);
    layout->addWidget(new QLabel(QStringLiteral("ComboBox (attorney by name):"), box));
    auto* name = new ComboBox(box);
    name->setObjectName(QStringLiteral("cboAttorneys"));
    name->setRecordSource(AttorneyLookupStatements::ByNameSource());
    name->setHeaderCaptions(QStringLiteral("Regis|Name|Act|Street|Street 2|City|St|Zip"));
    // Eight columns for the eight captions above, matched by position, so a column added to or
    // taken from one list needs the same change in the other.
    name->setKeyItems(QStringLiteral("LAWRGS|LAWNAM|LAWACT|LAWST1|LAWST2|LAWCTY|LAWSTA|LAWZIP"));
    name->setHiddenItems(QStringLiteral("2|4"));
    // Columns count from 0 in the list above, so the field is LAWRGS, the number, while the one
    // displayed is LAWNAM, the name.
    name->setDataField(0);
    name->setDataFieldToDisplay(1);
    layout->addWidget(name);
    *namePicker = name;

    layout->addWidget(new QLabel(QStringLiteral("VSFlexGrid:"), box));
    auto* grid = new VSFlexGrid(box);
    grid->setObjectName(QStringLiteral("grd"));
    grid->setCols(4);
    // The one row is the fixed header. Each AddItem below appends a row after it, so the attorneys
    // end up in rows 1 to 3.
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    // One caption for each of the four columns set above.
    const QStringList header{"Regis", "Name", "City", "Email"};
    for (int c = 0; c < header.size(); ++c)
        grid->setTextMatrix(0, c, header.at(c));
    grid->AddItem(QStringLiteral("1001\tSMITH, JOHN A\tSPRINGFIELD\tjsmith@example.com"));
    // The closing tab leaves the Email cell empty, so the grid also shows a row without an
    // address.
    grid->AddItem(QStringLiteral("1002\tJONES, MARY\tDECATUR\t"));
    grid->AddItem(QStringLiteral("1004\tDARROW, CLARENCE S\tPEORIA\tcdarrow@example.com"));
    SetGridDefaultColors(grid, false);
    // Starts at 1 to pass over the header, and has to follow the AddItem calls because Rows()
    // counts what they added. Column 3 is Email.
    for (int r = 1; r < grid->Rows(); ++r)
        StyleLinkCell(grid, r, 3);
    grid->setColWidth(1, 2600);
    grid->setColWidth(3, 2700);
    layout->addWidget(grid, 1);
    return box;
}

}  // namespace

// Builds the three columns, shows the window and leaves the rest to timers that fire inside
// app.exec(): the progress bar at 0 ms, the typed prefix at 100 ms and the screenshot at 800 ms. A
// change to one delay must keep that order, or the picture is taken before the window is filled.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    // Declared after the application so that it is destroyed before it, as Qt requires of widgets.
    QWidget window;
    window.setWindowTitle(QStringLiteral("PC/TELO - Input controls"));
    auto* columns = new QHBoxLayout(&window);
    columns->addWidget(entries(&window));
    // The stretch of 1 here and on the lookups shares spare width between those two columns; the
    // entries have none.
    columns->addWidget(searching(&window), 1);
    const QStringList args = app.arguments();
    const int database = int(args.indexOf(QStringLiteral("--database")));
    // An option given last, without a value after it, is passed over. An address that doesn't
    // parse leaves the database unconfigured, and the window opens all the same.
    if (database >= 0 && database + 1 < args.size()) {
        ConnectionSettings settings;
        QString error;
        if (ConnectionSettings::parse(args.at(database + 1), &settings, &error))
            Database::configure(settings);
    }
    ComboBox* namePicker = nullptr;
    // Comes after the configuration above, so the settings are in place whenever the lookups first
    // read. It also fills in namePicker, which the timer below captures by value and so must not
    // be set up earlier.
    columns->addWidget(lookups(&window, &namePicker), 1);
    window.resize(1260, 560);
    window.show();
    if (database >= 0) {
        // Type a prefix so the screenshot shows the drop-down list.
        QTimer::singleShot(100, namePicker, [namePicker] {
            namePicker->SetFocus();
            for (const QChar c : QStringLiteral("SMI")) {
                // The event carries only the text, with 0 as its key code, so the picker has to go
                // by text(). sendEvent delivers it before returning, which is why an event on the
                // stack will do.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(namePicker, &press);
            }
        });
    }

    const int shot = int(args.indexOf(QStringLiteral("--screenshot")));
    if (shot >= 0 && shot + 1 < args.size()) {
        const QString file = args.at(shot + 1);
        // The file name is copied because this block ends before the timer fires; the window can
        // be held by reference since it outlives app.exec().
        QTimer::singleShot(800, &window, [&window, file] {
            window.grab().save(file);
            // Ends app.exec() below with status 0. Without the option the program runs until its
            // window is closed.
            QApplication::quit();
        });
    }
    return app.exec();
}
