#pragma once

#include <QSettings>
#include <QString>

class QObject;

namespace zanto::settings {

// Every per-user setting the program reads or writes: where it is kept, its section, its key and
// the text it reads as while the clerk's settings do not hold it. The texts are the ones the
// programs of the suite have always written, so settings a clerk stored before are read as they
// are. Values are stored as text.

// This program's settings are QSettings(kOrganization, kApplication); the ones every program of
// the suite shares (the grid colours) are QSettings(kOrganization, kSuite). The organisation and
// application names also place the embedded database file (QStandardPaths::AppDataLocation).
inline constexpr char kOrganization[] = "Velnor Vudirovido, Ltd";
inline constexpr char kApplication[] = "ZANTOAttorney";
inline constexpr char kSuite[] = "ZANTO";

QSettings applicationSettings();
QSettings suiteSettings();

// A setting of a section. A name holding "%1" is one of a numbered family
// ("GridLevel%1BackColor").
struct Key {
    const char* name;
    const char* defaultValue;

    QString key() const;
    QString key(int number) const;
    // The stored text in the settings' current group, else the default.
    QString read(const QSettings& settings) const;
    QString read(const QSettings& settings, int number) const;
};

// The section of a window's settings: its object name without the three-letter prefix ("Edit"
// for frmEdit, "Hub" for frmHub). A name of three characters or fewer has no section.
QString sectionOf(const QObject* window);

// Yes/no settings are these texts; anything but kTrue reads as no.
inline constexpr char kTrue[] = "True";
inline constexpr char kFalse[] = "False";

// Window positions (ui/positions/WindowPositions), in the window's own section: the state
// (0 normal, 2 maximized; not stored, the window keeps its state) and the outer frame in twips
// (0, not stored).
inline constexpr Key kWindowState{"WindowState", ""};
inline constexpr Key kFormLeft{"FormLeft", "0"};
inline constexpr Key kFormTop{"FormTop", "0"};
inline constexpr Key kFormHeight{"FormHeight", "0"};
inline constexpr Key kFormWidth{"FormWidth", "0"};

// The search hub (frmHub), in its section "Hub": the tab it was closed on, and its two menu
// choices.
inline constexpr Key kLastTab{"LastTab", "0"};
inline constexpr Key kAutoRefresh{"mnuAppEditPreferencesAutoRefresh", kFalse};
inline constexpr Key kSequenceView{"mnuAppViewSequence", kFalse};

// Printing (suite/GridPrinter, suite/LabelPrinter): the PDF file printing goes to instead of the
// print dialog (none: the dialog), when the environment names none (ZANTO_PRINT_PDF).
inline constexpr char kPrintSection[] = "Print";
inline constexpr Key kPrintPdf{"PDF", ""};

// The suite's grid colours (ui/grid/GridColors), decimal numbers in the 0x00BBGGRR layout; a back
// colour below 1 stands for the built-in colours. The level colours are numbered 1 to 9.
inline constexpr char kGridColorsSection[] = "GridColors";
inline constexpr Key kGridBackColor{"GridBackColor", "0"};
inline constexpr Key kGridBackColorAlternate{"GridBackColorAlternate", "0"};
inline constexpr Key kGridLevelBackColor{"GridLevel%1BackColor", "0"};

}  // namespace zanto::settings
