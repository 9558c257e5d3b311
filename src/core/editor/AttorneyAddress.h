#pragma once

#include <QLatin1Char>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace zanto {

// One attorney address as the editor writes it to LAWADR: the 26 statement values in the order
// of their "?" markers (the same list for insert and update; in the update the last two are the
// key), typed as they are bound, and the window values the save reads.
//
// The window fills the screen values (1 to 22) and the window values; the save fills LAWUDT,
// LAWUSR, LAWRGS and LAWNUM itself from today's date, UserID, AttorneyRegis and the address
// number it writes.
struct AttorneyAddress {
    // The statement values, in marker order.
    QString LAWST1;                   //  1 text of txtLAWST1
    QString LAWST2;                   //  2 text of txtLAWST2
    QString LAWCTY;                   //  3 text of cboLAWCTY
    QString LAWSTA;                   //  4 text of cboLAWSTA
    qint32 LAWZIP = 0;                //  5 value of zipLAWZIP
    QString LAWNAM;                   //  6 text of txtLAWNAM
    double LAWPHN = 0;                //  7 value of txtLAWPHN (ten digits)
    double LAWFAX = 0;                //  8 value of txtLAWFAX
    double LAWCEL = 0;                //  9 value of txtLAWCEL
    QString LAWEML;                   // 10 text of txtLAWEML
    qint32 LAWADT = 0;                // 11 numeric date of dtpLAWADT, 0 = none
    QString LAWFRM;                   // 12 text of txtLAWFRM
    QString LAWFEN = FeinText(0, 0);  // 13 nine digits, see FeinText
    qint32 LAWSSN = 0;                // 14 value of ssnLAWSSN
    QString LAWFID;                   // 15 text of txtLAWFID
    QString LAWACT;                   // 16 value of chkLAWACT ("Y" when checked)
    qint16 LAWSRV = 0;                // 17 selected service code of cboLAWSRV
    qint16 LAWBNDYER = 0;             // 18 value of cboLAWBNDYER
    QString LAWBNDTYP;                // 19 text of txtLAWBNDTYP
    qint32 LAWBNDSEQ = 0;             // 20 value of txtLAWBNDSEQ
    QString LAWBNDLTP;                // 21 "P" when the bond number is complete, else ""
    qint16 LAWBNDLIT = 0;             // 22 1 when the bond number is complete, else 0
    QString LAWUDT;                   // 23 the day of the save, "MMddyyyy" (filled by the save)
    QString LAWUSR;                   // 24 UserID (filled by the save)
    qint32 LAWRGS = 0;                // 25 AttorneyRegis (filled by the save)
    qint16 LAWNUM = 0;                // 26 AttorneyAddressNo (filled by the save)

    // Window values the save reads.
    qint32 AttorneyRegis = 0;      // numeric value of txtLAWRGS at the time of the save
    qint16 AttorneyAddressNo = 0;  // 0 for a new address: the save numbers it
    QString UserID;
    QString LoadedFirm;   // LAWFRM as loaded (empty for a new record)
    QString LoadedEmail;  // LAWEML as loaded (empty for a new record)

    // Sets LAWFEN from the two FEIN entries: the prefix written with 2 digits and the suffix
    // with 7, both with leading zeros.
    void setFein(qint32 prefix, qint32 suffix) { LAWFEN = FeinText(prefix, suffix); }
    // Sets the bond columns (18 to 22) from the frame's year, type and sequence.
    void setBond(qint16 year, const QString& type, qint32 sequence) {
        LAWBNDYER = year;
        LAWBNDTYP = type;
        LAWBNDSEQ = sequence;
        const bool complete = BondIsComplete(year, type, sequence);
        LAWBNDLTP = complete ? QStringLiteral("P") : QString();
        LAWBNDLIT = complete ? 1 : 0;
    }

    // The 26 values in marker order, each as its column is bound.
    QVariantList values() const {
        return {LAWST1,    LAWST2, LAWCTY, LAWSTA,    LAWZIP,    LAWNAM,    LAWPHN,
                LAWFAX,    LAWCEL, LAWEML, LAWADT,    LAWFRM,    LAWFEN,    LAWSSN,
                LAWFID,    LAWACT, LAWSRV, LAWBNDYER, LAWBNDTYP, LAWBNDSEQ, LAWBNDLTP,
                LAWBNDLIT, LAWUDT, LAWUSR, LAWRGS,    LAWNUM};
    }

    static QString FeinText(qint32 prefix, qint32 suffix) {
        return QStringLiteral("%1%2")
            .arg(prefix, 2, 10, QLatin1Char('0'))
            .arg(suffix, 7, 10, QLatin1Char('0'));
    }
    // A bond number is complete when year and sequence are above 0 and the type is not empty.
    static bool BondIsComplete(qint16 year, const QString& type, qint32 sequence) {
        return sequence > 0 && year > 0 && !type.isEmpty();
    }
    // The attorney appears to change firms: something was loaded (firm or e-mail), and both the
    // firm and the e-mail now differ from what was loaded (exact comparisons).
    static bool IsChangingFirms(const QString& loadedFirm, const QString& loadedEmail,
                                const QString& firm, const QString& email) {
        if (loadedFirm.isEmpty() && loadedEmail.isEmpty())
            return false;
        return firm != loadedFirm && email != loadedEmail;
    }
    bool IsChangingFirms() const {
        return IsChangingFirms(LoadedFirm, LoadedEmail, LAWFRM, LAWEML);
    }
};

}  // namespace zanto
