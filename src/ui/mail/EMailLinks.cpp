/*
 * Checks e-mail addresses, builds "mailto:" links and gives grid cells the look and pointer of a
 * link. OpenMailTo escapes subject and body with EscapeForUrl and passes the finished link to
 * ShellOpen, which hands it to whichever opener is current at that moment. That choice is the
 * shared state here: one pointer, null for the desktop's opener, exchanged by LinkOpener::install
 * and held by a TestHook for its lifetime. The grid helpers keep nothing and read the cell text
 * from the grid on every call.
 */
#include "EMailLinks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "ui/forms/WaitCursor.h"
#include "ui/grid/VSFlexGrid.h"

namespace zanto {

namespace {

// Blanks only, as the address rules count them (not tabs or line breaks).
QString trimLeftBlanks(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    // For a string of blanks alone i has reached the size, and the result is empty.
    return s.mid(i);
}

QString trimRightBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString trimBlanks(const QString& s) {
    return trimLeftBlanks(trimRightBlanks(s));
}

// The character's code in Windows-1252; '?' where it has none.
int windows1252(char32_t c) {
    // These ranges have the same codes in Unicode and Windows-1252, so only 0x80 to 0x9F needs the
    // table: U+00E9 stays 0xE9, while the euro sign U+20AC becomes 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    switch (c) {
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            return int(c);  // unassigned positions map to themselves
        case 0x20AC:
            return 0x80;
        case 0x201A:
            return 0x82;
        case 0x0192:
            return 0x83;
        case 0x201E:
            return 0x84;
        case 0x2026:
            return 0x85;
        case 0x2020:
            return 0x86;
        case 0x2021:
            return 0x87;
        case 0x02C6:
            return 0x88;
        case 0x2030:
            return 0x89;
        case 0x0160:
            return 0x8A;
        case 0x2039:
            return 0x8B;
        case 0x0152:
            return 0x8C;
        case 0x017D:
            return 0x8E;
        case 0x2018:
            return 0x91;
        case 0x2019:
            return 0x92;
        case 0x201C:
            return 0x93;
        case 0x201D:
            return 0x94;
        case 0x2022:
            return 0x95;
        case 0x2013:
            return 0x96;
        case 0x2014:
            return 0x97;
        case 0x02DC:
            return 0x98;
        case 0x2122:
            return 0x99;
        case 0x0161:
            return 0x9A;
        case 0x203A:
            return 0x9B;
        case 0x0153:
            return 0x9C;
        case 0x017E:
            return 0x9E;
        case 0x0178:
            return 0x9F;
        default:
            return '?';
    }
}

class DesktopLinkOpener : public LinkOpener {
public:
    void open(const QString& target, bool, QWidget*) override {
        // A target with a scheme ("mailto:", "https:") is a link; anything else a document.
        const qsizetype colon = target.indexOf(QLatin1Char(':'));
        QUrl url;
        // A colon at index 1 is a drive letter, as in "C:\a.pdf", and must not be read as a
        // scheme; "mailto:" has its colon at 6.
        if (colon > 1)
            url = QUrl(target, QUrl::TolerantMode);
        // Also taken when no parse was tried, as url is then still empty and invalid. An absolute
        // path passes through absoluteFilePath without the current directory being added.
        if (!url.isValid() || url.scheme().isEmpty())
            url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(target));
        QDesktopServices::openUrl(url);
    }
};

// Returns a reference so that install can assign through it. The pointer is not owned: an
// installed opener must stay alive until another takes its place.
LinkOpener*& installedOpener() {
    static LinkOpener* opener = nullptr;
    return opener;
}

LinkOpener& currentOpener() {
    static DesktopLinkOpener desktop;
    LinkOpener* installed = installedOpener();
    return installed ? *installed : desktop;
}

}  // namespace

bool IsValidEMailAddress(QString address, QString& message) {
    message.clear();
    // The two differ only when blanks precede other text. For blanks alone both are empty, so such
    // an address goes on to count as valid.
    if (trimBlanks(address) != trimRightBlanks(address)) {
        message = QStringLiteral("E-mail address may not contain leading spaces.");
        return false;
    }
    address = trimRightBlanks(address);
    if (address.isEmpty())
        return true;
    // Below 1 covers both a missing "@" (-1) and one with nothing before it (0). This comes before
    // the test for inner blanks, so "a b" gets this message and "a b@c" the next one.
    if (address.indexOf(QLatin1Char('@')) < 1) {
        message = QStringLiteral("Invalid e-mail address.");
        return false;
    }
    if (address.contains(QLatin1Char(' '))) {
        message = QStringLiteral("E-mail address may not contain internal spaces.");
        return false;
    }
    return true;
}

void OpenMailTo(QWidget* window, const QString& recipients, const QString& subject,
                const QString& body, const QString& copy, const QString& blindCopy) {
    if (recipients.isEmpty() && copy.isEmpty() && blindCopy.isEmpty())
        return;
    const WaitCursor hourglass;
    // The recipients and copies go in as given: several addresses are separated by ";".
    QString link = QStringLiteral("mailto:") + recipients;
    if (!trimBlanks(copy).isEmpty())
        link += QStringLiteral("&cc=") + copy;
    if (!trimBlanks(blindCopy).isEmpty())
        link += QStringLiteral("&bcc=") + blindCopy;
    if (!trimBlanks(subject).isEmpty())
        link += QStringLiteral("&subject=") + EscapeForUrl(subject, false);
    if (!trimBlanks(body).isEmpty())
        link += QStringLiteral("&body=") + EscapeForUrl(body, false);
    // The first added part opens the query.
    if (!link.contains(QLatin1Char('?'))) {
        const qsizetype amp = link.indexOf(QLatin1Char('&'));
        if (amp >= 0)
            link[amp] = QLatin1Char('?');
    }
    ShellOpen(link, false, window);
}

QString EscapeForUrl(const QString& text, bool plusForSpace) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() * 3);
    // Going by whole code points makes a surrogate pair one character, giving a single %3F instead
    // of two.
    for (const char32_t c : text.toUcs4()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += QChar(char16_t(c));
        } else if (c == ' ') {
            out += plusForSpace ? QStringLiteral("+") : QStringLiteral("%20");
        } else {
            // The code lies in 0 to 255, so both halves index within the 16 digits: 0xE9 gives "E"
            // (14) and "9", thus %E9.
            const int code = windows1252(c) & 0xFF;
            out += QLatin1Char('%');
            out += QLatin1Char(hex[code >> 4]);
            out += QLatin1Char(hex[code & 0xF]);
        }
    }
    return out;
}

void ShellOpen(const QString& target, bool wait, QWidget* owner) {
    currentOpener().open(target, wait, owner);
}

bool StyleLinkCell(VSFlexGrid* grid, int row, int col) {
    // Indices outside the grid read as empty text and end here too. This matters for -1, which
    // setCell would take as the current row or column.
    if (!grid || grid->TextMatrix(row, col).isEmpty())
        return false;
    grid->setCell(VSFlexGrid::CellForeColor, row, col, LinkForeColor);
    grid->setCell(VSFlexGrid::CellFontUnderline, row, col, true);
    return true;
}

void SetLinkCursor(VSFlexGrid* grid, int col, int level) {
    if (!grid)
        return;
    const int row = grid->MouseRow();
    // Outside the cells MouseRow is -1, which fails the first test; header rows fail it as well.
    const bool overLink = row >= grid->FixedRows() &&
                          (level < 0 || grid->RowOutlineLevel(row) == level) &&
                          grid->MouseCol() == col && !grid->TextMatrix(row, col).isEmpty();
    const int pointer = overLink ? VSFlexGrid::PointerHand : VSFlexGrid::PointerDefault;
    // Runs on mouse moves, so the pointer is set only when it changes.
    if (grid->MousePointer() != pointer)
        grid->setMousePointer(pointer);
}

LinkOpener* LinkOpener::install(LinkOpener* opener) {
    LinkOpener* previous = installedOpener();
    installedOpener() = opener;
    return previous;
}

// Only the address is stored here, so installing before m_opened is constructed does no harm.
LinkOpener::TestHook::TestHook() : m_previous(LinkOpener::install(this)) {}

// Hooks may nest if they are destroyed in reverse order: with B created after A, ending B brings A
// back, and ending A brings back what preceded it.
LinkOpener::TestHook::~TestHook() {
    LinkOpener::install(m_previous);
}

void LinkOpener::TestHook::open(const QString& target, bool wait, QWidget* owner) {
    m_opened.append(Opened{target, wait, owner});
}

QList<LinkOpener::Opened> LinkOpener::TestHook::takeOpened() {
    // Hands over the links recorded since the last call and starts afresh, so a test can check one
    // step at a time.
    QList<Opened> opened = m_opened;
    m_opened.clear();
    return opened;
}

}  // namespace zanto
