// E-mail links: address checks, the "mailto:" link handed to the desktop, escaping, and link
// cells of a grid (look and hand pointer).

#include <QApplication>
#include <QTest>

#include "ui/grid/VSFlexGrid.h"
#include "ui/mail/EMailLinks.h"

using namespace zanto;

// Most tests are driven by tables. The functions that open links are run with a
// LinkOpener::TestHook in place, which records each request so that its target, wait flag and
// owner can be compared. The functions that style a link cell and set the pointer are tested on
// real grids.
class EMailLinksTest : public QObject {
    Q_OBJECT

private slots:
    // The rows also fix the order of the checks, because an address with two faults must give one
    // particular message.
    void validateAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        QTest::newRow("well-formed address") << "jdoe@court.gov" << true << "";
        QTest::newRow("empty address is valid") << "" << true << "";
        // Blanks alone count as no address, so the complaint about leading spaces must not come up
        // here.
        QTest::newRow("blank-only address is valid") << "    " << true << "";
        QTest::newRow("trailing blanks are valid") << "jdoe@court.gov   " << true << "";
        QTest::newRow("leading blank")
            << " jdoe@court.gov" << false << "E-mail address may not contain leading spaces.";
        QTest::newRow("no at sign") << "jdoe.court.gov" << false << "Invalid e-mail address.";
        // An at sign in first place is treated like a missing one; something has to stand before
        // it.
        QTest::newRow("at sign first") << "@court.gov" << false << "Invalid e-mail address.";
        QTest::newRow("at sign second is enough") << "j@c" << true << "";
        QTest::newRow("internal blank")
            << "j doe@court.gov" << false << "E-mail address may not contain internal spaces.";
        // This text has both faults, and the missing at sign is reported, so that check comes
        // before the one for internal blanks.
        QTest::newRow("internal blank without at sign")
            << "j doe" << false << "Invalid e-mail address.";
    }

    void validateAddress() {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        // The message starts with old text, so a valid address passes only if the function really
        // clears it.
        QString said = QStringLiteral("left over");
        QCOMPARE(IsValidEMailAddress(address, said), valid);
        QCOMPARE(said, message);
    }

    // Subject and body are escaped, while the addresses go into the link as they are. The first
    // optional part is joined with "?" and later ones with "&".
    void mailToLink_data() {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("blindCopy");
        QTest::addColumn<QString>("link");  // empty: nothing opened
        QTest::newRow("recipients only, no query") << "a@b.c"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "mailto:a@b.c";
        QTest::newRow("subject of two words") << "a@b.c"
                                              << "Hi there"
                                              << ""
                                              << ""
                                              << ""
                                              << "mailto:a@b.c?subject=Hi%20there";
        // The semicolon between addresses is kept and not turned into a comma.
        QTest::newRow("several recipients pass unchanged") << "a@b.c;d@e.f"
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << "mailto:a@b.c;d@e.f";
        // With no recipient the query follows "mailto:" directly; a copy address alone is enough
        // to open a link.
        QTest::newRow("copy without recipients opens the query") << ""
                                                                 << ""
                                                                 << ""
                                                                 << "c@d.e"
                                                                 << ""
                                                                 << "mailto:?cc=c@d.e";
        QTest::newRow("blind copy only") << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "x@y.z"
                                         << "mailto:?bcc=x@y.z";
        // The parts follow a fixed order of copy, blind copy, subject and body, which differs from
        // the order of the function's arguments.
        QTest::newRow("every part in order")
            << "a@b.c"
            << "Case 12-A."
            << "See you"
            << "c@d.e"
            << "x@y.z"
            << "mailto:a@b.c?cc=c@d.e&bcc=x@y.z&subject=Case%2012%2DA%2E&body=See%20you";
        // The blank subject takes no separator with it, so the body becomes the first part and
        // gets the "?".
        QTest::newRow("blank subject is left out") << "a@b.c"
                                                   << "   "
                                                   << "Note"
                                                   << ""
                                                   << ""
                                                   << "mailto:a@b.c?body=Note";
        QTest::newRow("blank copy is left out") << "a@b.c"
                                                << ""
                                                << ""
                                                << "  "
                                                << ""
                                                << "mailto:a@b.c";
        // Blanks are trimmed only to decide whether a copy address is there; the address itself
        // goes in with its leading blank.
        QTest::newRow("copy goes in untrimmed") << "a@b.c"
                                                << ""
                                                << ""
                                                << " c@d.e"
                                                << ""
                                                << "mailto:a@b.c?cc= c@d.e";
        // The recipients already bring a "?", so even the first added part is joined with "&". A
        // second "?" would break the query.
        QTest::newRow("recipients holding ? keep every &") << "a@b.c?x=1"
                                                           << "Hi"
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << "mailto:a@b.c?x=1&subject=Hi";
        // Without a recipient, copy or blind copy there is nobody to write to, so nothing is
        // opened.
        QTest::newRow("subject and body alone open nothing") << ""
                                                             << "Hi"
                                                             << "Body"
                                                             << ""
                                                             << ""
                                                             << "";
        // Unlike a copy or a subject, the recipients are tested for emptiness without trimming, so
        // a single blank still opens a link.
        QTest::newRow("blank recipients are not empty") << " "
                                                        << ""
                                                        << ""
                                                        << ""
                                                        << ""
                                                        << "mailto: ";
    }

    void mailToLink() {
        QFETCH(QString, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, copy);
        QFETCH(QString, blindCopy);
        QFETCH(QString, link);
        // The hook must exist before OpenMailTo is called, so that the request lands in its list
        // for the checks below.
        LinkOpener::TestHook opener;
        QWidget window;
        OpenMailTo(&window, recipients, subject, body, copy, blindCopy);
        QVERIFY(!QApplication::overrideCursor());  // the hourglass is gone again
        // An empty expected link means that no request at all may have been made, not that an
        // empty target was opened.
        if (link.isEmpty()) {
            QVERIFY(opener.opened().isEmpty());
            return;
        }
        QCOMPARE(opener.opened().size(), 1);
        const LinkOpener::Opened& opened = opener.opened().first();
        QCOMPARE(opened.target, link);
        // The mail request must not wait for the program it starts, and it must name the calling
        // window as its owner.
        QVERIFY(!opened.wait);
        QCOMPARE(opened.owner.data(), &window);
    }

    // Characters are escaped by their code in the single-byte Windows set, not by their UTF-8
    // bytes, so each one gives at most one group of a percent sign and two digits.
    void escapeForUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<QString>("escaped");
        // Hyphen and full stop are escaped although URLs allow them plain: "-" becomes %2D and "."
        // becomes %2E.
        QTest::newRow("hyphen and full stop are escaped")
            << "Case 12-A." << false << "Case%2012%2DA%2E";
        // The flag changes only how a blank is written. A real plus sign is escaped as %2B, as the
        // row of reserved characters shows, so the two cannot be confused.
        QTest::newRow("blank as plus") << "a b" << true << "a+b";
        // A tab has code 9 and needs the leading zero to make two digits: %09.
        QTest::newRow("control characters with a leading zero") << "a\tb\n" << false << "a%09b%0A";
        QTest::newRow("reserved characters") << "&?=%+" << false << "%26%3F%3D%25%2B";
        QTest::newRow("accented letter in the single-byte set")
            << QString::fromUtf8("Jos\u00e9") << false << "Jos%E9";
        // The euro sign is 80 in the Windows set, so the result is %80 followed by the plain digit
        // 5.
        QTest::newRow("euro sign in the single-byte set")
            << QString::fromUtf8("\u20ac5") << false << "%805";
        // The arrow has no place in the set and is replaced by a question mark, which is then
        // escaped itself as %3F.
        QTest::newRow("character outside the single-byte set")
            << QString::fromUtf8("a\u2192b") << false << "a%3Fb";
        QTest::newRow("empty") << "" << false << "";
    }

    void escapeForUrl() {
        QFETCH(QString, text);
        QFETCH(bool, plus);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeForUrl(text, plus), escaped);
    }

    // Both requests go through the same opener and are kept in the order of the calls. The first
    // carries a wait flag and an owner; the second leaves the owner out and must be recorded with
    // none.
    void shellOpenPassesThroughTheOpener() {
        LinkOpener::TestHook opener;
        QWidget owner;
        ShellOpen(QStringLiteral("mailto:a@b.c"), true, &owner);
        ShellOpen(QStringLiteral("report.pdf"), false);
        QCOMPARE(opener.opened().size(), 2);
        QVERIFY(opener.opened().at(0).wait);
        QCOMPARE(opener.opened().at(0).owner.data(), &owner);
        QCOMPARE(opener.opened().at(1).target, QStringLiteral("report.pdf"));
        QVERIFY(!opener.opened().at(1).owner);
    }

    void styleLinkCell() {
        VSFlexGrid grid;
        grid.setCols(3);
        grid.AddItem(QStringLiteral("\t1\ta@b.c"));
        grid.AddItem(QStringLiteral("\t2\t"));
        // Both rows get the same colour first, so that a cell left alone can be told from one that
        // was restyled.
        grid.setCell(VSFlexGrid::CellForeColor, 1, 1, 2, 2, 8388608u);
        // A cell with text is styled and the answer is true: it gets the link colour and an
        // underline, while its neighbour in column 1 keeps the earlier colour.
        QVERIFY(StyleLinkCell(&grid, 1, 2));
        QCOMPARE(grid.Cell(VSFlexGrid::CellForeColor, 1, 2).toUInt(), 16711680u);
        QVERIFY(grid.Cell(VSFlexGrid::CellFontUnderline, 1, 2).toBool());
        QCOMPARE(grid.Cell(VSFlexGrid::CellForeColor, 1, 1).toUInt(), 8388608u);
        // An empty cell is no link, so the answer is false and neither its colour nor its font may
        // change.
        QVERIFY(!StyleLinkCell(&grid, 2, 2));
        QCOMPARE(grid.Cell(VSFlexGrid::CellForeColor, 2, 2).toUInt(), 8388608u);
        QVERIFY(!grid.Cell(VSFlexGrid::CellFontUnderline, 2, 2).toBool());
    }

    // Pointer 54 is the hand and 0 the normal arrow. A level of -1 accepts rows of any outline
    // level; any other value limits the hand to rows of that level.
    void linkCursorFollowsTheMouse_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("pointer");
        QTest::newRow("e-mail cell of a data row") << 1 << 2 << -1 << 54;
        QTest::newRow("empty e-mail cell") << 2 << 2 << -1 << 0;
        QTest::newRow("header of the e-mail column") << 0 << 2 << -1 << 0;
        QTest::newRow("another column") << 1 << 1 << -1 << 0;
        QTest::newRow("row of the wanted outline level") << 3 << 2 << 1 << 54;
        // The same cell shows the hand in the first row of this table; here only the wanted level
        // differs, as row 3 alone is given level 1.
        QTest::newRow("row of another outline level") << 1 << 2 << 1 << 0;
    }

    void linkCursorFollowsTheMouse() {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, level);
        QFETCH(int, pointer);
        QWidget window;
        auto* grid = new VSFlexGrid(&window);
        grid->setCols(3);
        grid->setTextMatrix(0, 2, QStringLiteral("Email"));
        grid->AddItem(QStringLiteral("\tSmith\ta@b.c"));
        grid->AddItem(QStringLiteral("\tJones\t"));
        grid->AddItem(QStringLiteral("\tDoe\td@e.f"));
        grid->setRowOutlineLevel(3, 1);
        grid->setGeometry(0, 0, 300, 150);
        window.resize(300, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // SetLinkCursor is given only the grid, the e-mail column and the level, so it has to
        // learn the cell under the mouse from the grid. MouseRow and MouseCol must therefore be up
        // to date before MouseMove is raised.
        connect(grid, &VSFlexGrid::MouseMove,
                [grid, level](int, int, int, int) { SetLinkCursor(grid, 2, level); });
        // Start from the other pointer, so that a missing change shows.
        grid->setMousePointer(pointer == 54 ? 0 : 54);
        // The position is in viewport pixels. Events are processed afterwards so that the move has
        // reached the grid before the checks.
        QTest::mouseMove(grid->viewport(), grid->cellRect(row, col).center());
        QApplication::processEvents();
        QCOMPARE(grid->MouseRow(), row);
        QCOMPARE(grid->MouseCol(), col);
        QCOMPARE(grid->MousePointer(), pointer);
        // The number is only the grid's own property; this checks that the viewport really shows
        // the matching Qt cursor.
        QCOMPARE(grid->viewport()->cursor().shape(),
                 pointer == 54 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
};

// Widgets need a QApplication, and the platform variable has to be set before it is built. The
// offscreen platform is used only if none was chosen outside.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EMailLinksTest tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_emaillinks.moc"
