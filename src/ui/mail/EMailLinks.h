#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

namespace zanto {

class VSFlexGrid;

// Link cells of a grid: blue text (0x00BBGGRR), underlined.
constexpr quint32 LinkForeColor = 16711680;

// Checks that an address is plausible; message says why not (empty when it is). A blank or
// empty address is valid.
bool IsValidEMailAddress(QString address, QString& message);

// Opens a new message in the user's mail program: a "mailto:" link with the recipients as given
// (";" between several), "cc", "bcc", and the escaped subject and body, each only when not blank.
// Nothing opens when recipients, copy and blind copy are all empty.
void OpenMailTo(QWidget* window, const QString& recipients, const QString& subject = QString(),
                const QString& body = QString(), const QString& copy = QString(),
                const QString& blindCopy = QString());

// Letters and digits as they are, a blank as "+" or "%20", every other character as "%" and
// the two hexadecimal digits of its code in the Windows-1252 single-byte character set
// (characters it has not become "?", %3F).
QString EscapeForUrl(const QString& text, bool plusForSpace);

// Asks the desktop to open a link (or a document, relative to the current directory) with the
// program the user has chosen for it. Failures are silent. The desktop hands the link to that
// program and returns at once, so there is no started process to wait for: wait changes
// nothing here.
void ShellOpen(const QString& target, bool wait, QWidget* owner = nullptr);

// Gives a non-empty cell the link look; true when it did.
bool StyleLinkCell(VSFlexGrid* grid, int row, int col);
// For mouse moves over a grid: the hand pointer over a non-empty cell of column col in a data
// row of outline level level (negative: any level), the default pointer elsewhere.
void SetLinkCursor(VSFlexGrid* grid, int col, int level);

// What ShellOpen goes through. The desktop's opener is used unless another is installed (test
// doubles record the links instead of starting a mail program).
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void open(const QString& target, bool wait, QWidget* owner) = 0;

    // Installs an opener (nullptr: the desktop's again); returns the one installed before.
    static LinkOpener* install(LinkOpener* opener);

    struct Opened {
        QString target;
        bool wait = false;
        QPointer<QWidget> owner;
    };

    // Test double: while it lives, links are recorded and nothing is opened.
    class TestHook;
};

class LinkOpener::TestHook : public LinkOpener {
public:
    TestHook();
    ~TestHook() override;
    TestHook(const TestHook&) = delete;
    TestHook& operator=(const TestHook&) = delete;

    void open(const QString& target, bool wait, QWidget* owner) override;
    const QList<Opened>& opened() const { return m_opened; }
    QList<Opened> takeOpened();

private:
    LinkOpener* m_previous = nullptr;
    QList<Opened> m_opened;
};

}  // namespace zanto
