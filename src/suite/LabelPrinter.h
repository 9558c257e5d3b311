#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

namespace zanto {

// One attorney address by its key (LAWADR: registration number, address number).
struct LabelAddress {
    qint32 Regis = 0;
    qint16 AddressNo = 1;
};

// The suite's label printer: envelopes and sheets of address labels. Created new for each use
// (create()); tests install a recorder (TestHook) in its place.
//
// The printer is chosen in the print dialog, or the output goes straight to the PDF file that
// ZANTO_PRINT_PDF names (environment variable, else the setting "Print/PDF" of ZANTOAttorney).
class LabelPrinter {
public:
    virtual ~LabelPrinter();

    // Prints one #10 envelope (9.5" x 4.125", landscape) addressed to the given address. Zip is
    // the stored number: 5 digits, or 9 digits printed as 99999-9999; 0 prints no zip.
    virtual void PrintEnvelope(const QString& Name, const QString& Street1, const QString& Street2,
                               const QString& City, const QString& State, qint32 Zip) = 0;

    // Prints one label per address found, in the order given, on sheets of 30 labels (Avery
    // 5160: 3 columns of 10 rows of 2.625" x 1" labels). Each address is read from LAWADR with
    // its key bound as values; an address that does not exist gives no label. When none is
    // found nothing is printed and the user is told ("No address found to print."); a database
    // error is shown and nothing is printed.
    virtual void PrintLabels(const QList<LabelAddress>& Addresses) = 0;

    // The printer component, or the recorder while a TestHook is alive. parent owns the print
    // dialog and any message shown.
    static std::unique_ptr<LabelPrinter> create(QWidget* parent = nullptr);

    // The lines of an address as printed: name, street 1, street 2 (left out when empty), and
    // "CITY, ST 99999-9999" (the zip as 5 or 9 digits, left out when 0). Empty lines are left
    // out.
    static QStringList AddressLines(const QString& Name, const QString& Street1,
                                    const QString& Street2, const QString& City,
                                    const QString& State, qint32 Zip);
    // A stored zip as printed: "" for 0, 5 digits up to 99999, else 9 digits as 99999-9999.
    static QString FormatZip(qint64 Zip);

    // One recorded call: kind "Envelope" (the address fields set) or "Labels" (addresses set).
    struct Call {
        QString kind;
        QString name, street1, street2, city, state;
        qint32 zip = 0;
        QList<LabelAddress> addresses;
    };

    // While alive, create() hands out a recorder: calls are recorded, nothing prints and no
    // statement runs.
    class TestHook {
    public:
        TestHook();
        ~TestHook();
        TestHook(const TestHook&) = delete;
        TestHook& operator=(const TestHook&) = delete;
        const QList<Call>& calls() const;
        void clear();
    };
};

// The real printer, through QPrinter.
class QPrinterLabelPrinter : public LabelPrinter {
public:
    explicit QPrinterLabelPrinter(QWidget* parent = nullptr);
    void PrintEnvelope(const QString& Name, const QString& Street1, const QString& Street2,
                       const QString& City, const QString& State, qint32 Zip) override;
    void PrintLabels(const QList<LabelAddress>& Addresses) override;

    // Paints on a printer that is already set up; return the number of pages printed.
    static int RenderEnvelope(QPrinter& printer, const QStringList& lines);
    static int RenderLabels(QPrinter& printer, const QList<QStringList>& labels);

private:
    QWidget* parent_;
};

}  // namespace zanto
