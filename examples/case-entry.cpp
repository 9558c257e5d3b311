// zanto-case-entry: a case-entry window of the kind the suite's programs have, calling the
// attorney registry through its installed library only. The clerk types a case number and a case
// type, sees the default prosecutor of that type, searches the registry in the hub, and registers
// a new attorney in the registry's editor, whose registration number and name come back here.
//
//   zanto-case-entry [--user ID]
//   zanto-case-entry [--user ID] --self-test TYPE [AGENCY]
//
// The database is the registry's: ZANTO_DATABASE, else the embedded default file. --self-test
// opens no window of its own: it prints the default prosecutor of TYPE (0: none), opens the hub
// and checks that it came up, closes it and exits (0; 3 on a database error, 1 when no hub came
// up). With QT_QPA_PLATFORM=offscreen it needs no display.

#include <zantoattorney/clsAttorney.h>
#include <zantoattorney/clsDefaultProsecutors.h>
#include <zantoattorney/clsHub.h>

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

QString osUser() {
    return qEnvironmentVariable("USER").toUpper();
}

// The registry's case types that have a default prosecutor.
const char* const kCaseTypes[] = {"CC", "CF", "CM", "CL", "DT", "OV", "TR"};

class CaseEntry : public QWidget {
public:
    explicit CaseEntry(const QString& user) : user_(user) {
        setWindowTitle(QStringLiteral("Case entry"));
        setMinimumWidth(440);
        auto* form = new QFormLayout;
        caseNumber_ = new QLineEdit;
        caseNumber_->setPlaceholderText(QStringLiteral("2024 TR 000123"));
        form->addRow(QStringLiteral("Case number"), caseNumber_);
        caseType_ = new QComboBox;
        for (const char* type : kCaseTypes)
            caseType_->addItem(QString::fromLatin1(type));
        form->addRow(QStringLiteral("Case type"), caseType_);
        prosecutor_ = new QLabel;
        form->addRow(QStringLiteral("Default prosecutor"), prosecutor_);
        attorney_ = new QLabel(QStringLiteral("(none)"));
        attorney_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QStringLiteral("Attorney of record"), attorney_);

        auto* search = new QPushButton(QStringLiteral("&Search attorneys..."));
        auto* add = new QPushButton(QStringLiteral("&New attorney..."));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(search);
        buttons->addWidget(add);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttons);

        connect(&prosecutors_, &zanto::clsDefaultProsecutors::Error, this,
                [this](qint32& number, QString& text) { showError(number, text); });
        connect(&hub_, &zanto::clsHub::Error, this,
                [this](qint32& number, QString& text) { showError(number, text); });
        connect(&attorneys_, &zanto::clsAttorney::Error, this,
                [this](qint32& number, QString& text) { showError(number, text); });
        connect(caseType_, &QComboBox::currentTextChanged, this, [this] { showProsecutor(); });
        // The hub opens beside this window and stays open until the clerk closes it.
        connect(search, &QPushButton::clicked, this, [this] {
            QString user = user_;
            hub_.Search(user);
        });
        // The editor is modal; it hands back the registration number and name it ended on.
        connect(add, &QPushButton::clicked, this, [this] {
            qint32 regis = 0;
            QString name;
            attorneys_.Add(user_, regis, name);
            if (regis > 0)
                attorney_->setText(QStringLiteral("%1  %2").arg(regis).arg(name));
        });
        showProsecutor();
    }

private:
    void showProsecutor() {
        const qint32 regis = prosecutors_.GetDefaultProsecutor(caseType_->currentText());
        prosecutor_->setText(regis > 0 ? QString::number(regis) : QStringLiteral("(none)"));
    }
    void showError(qint32 number, const QString& text) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("The attorney registry reported error %1:\n%2").arg(number).arg(text));
    }

    QString user_;
    zanto::clsDefaultProsecutors prosecutors_;
    zanto::clsHub hub_;
    zanto::clsAttorney attorneys_;
    QLineEdit* caseNumber_ = nullptr;
    QComboBox* caseType_ = nullptr;
    QLabel* prosecutor_ = nullptr;
    QLabel* attorney_ = nullptr;
};

int selfTest(const QString& user, const QString& caseType, qint16 agency) {
    bool failed = false;
    zanto::clsDefaultProsecutors prosecutors;
    QObject::connect(&prosecutors, &zanto::clsDefaultProsecutors::Error,
                     [&failed](qint32& number, QString& text) {
                         failed = true;
                         std::fprintf(stderr, "zanto-case-entry: database error %d: %s\n", number,
                                      qPrintable(text));
                     });
    const qint32 regis = prosecutors.GetDefaultProsecutor(caseType, agency);
    if (failed)
        return 3;
    std::printf("%d\n", regis);

    const QWidgetList before = QApplication::topLevelWidgets();
    zanto::clsHub hub;
    QObject::connect(&hub, &zanto::clsHub::Error, [&failed](qint32& number, QString& text) {
        failed = true;
        std::fprintf(stderr, "zanto-case-entry: hub error %d: %s\n", number, qPrintable(text));
    });
    QString hubUser = user;
    hub.Search(hubUser);
    QApplication::processEvents();
    QWidget* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible())
            opened = w;
    if (failed || !opened) {
        std::fprintf(stderr, "zanto-case-entry: the search hub did not open.\n");
        return 1;
    }
    std::printf("hub: %s\n", qPrintable(opened->windowTitle()));
    // The hub releases itself once it is closed.
    QApplication::closeAllWindows();
    QApplication::processEvents();
    return 0;
}

int usage() {
    std::fputs("Usage: zanto-case-entry [--user ID] [--self-test TYPE [AGENCY]]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    QString user = osUser();
    if (args.size() >= 2 && args.first() == QLatin1String("--user")) {
        user = args.at(1);
        args = args.mid(2);
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--self-test")) {
        if (args.size() < 2 || args.size() > 3)
            return usage();
        bool ok = true;
        const qint16 agency = args.size() == 3 ? args.at(2).toShort(&ok) : qint16(0);
        if (!ok)
            return usage();
        return selfTest(user, args.at(1), agency);
    }
    if (!args.isEmpty())
        return usage();
    CaseEntry window(user);
    window.show();
    return QApplication::exec();
}
