// The hub's searches: when each Search button may be pressed, what a tab change does, and the
// statement each tab runs.

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

#include "core/hub/HubStatements.h"
#include "data/clsAS400Query.h"
#include "frmHub.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CaseNumber.h"
#include "ui/controls/TextSQL.h"
#include "ui/forms/FormSupport.h"
#include "ui/grid/VSFlexGrid.h"

namespace zanto {

// Runs on the change signal of an entry, index being the tab it sits on, so a button is judged
// again with each edit. A name of blanks leaves its button off, and so does a case number lacking
// its type, sequence or year.
void frmHub::entry_Change(int index) {
    switch (index) {
        case 0:
            EnableDefaultButton(cmdSearch_[0], txtLAWRGS_->Value() > 0);
            break;
        case 1:
            EnableDefaultButton(cmdSearch_[1], !txtLAWNAM_->Text().trimmed().isEmpty());
            break;
        case 2:
            EnableDefaultButton(cmdSearch_[2], !cas_->CaseType().isEmpty() &&
                                                   cas_->Sequence() > 0 && cas_->Year() >= 1);
            break;
        case 3:
            cmdSearch_[3]->setEnabled(!txtSQL_->Text().trimmed().isEmpty());
            break;
        default:
            break;
    }
}

void frmHub::tabSearch_Click(int) {
    const int tab = tabSearch_->currentIndex();
    if (tab < 0 || tab > 3)
        return;
    for (int i = 0; i < 4; ++i)
        if (i != tab)
            cmdSearch_[i]->setDefault(false);
    cmdSearch_[tab]->setDefault(true);
    // In tab order, so entries[tab] is the entry that feeds cmdSearch_[tab].
    QWidget* entries[] = {txtLAWRGS_, txtLAWNAM_, cas_, txtSQL_};
    entries[tab]->setFocus(Qt::TabFocusReason);
    // A case search may have turned this on; it does not outlast a change of tab.
    mnuAppToolsEMailAll_->setEnabled(false);
}

// click() does nothing on a disabled button, so the search relies on the new text having passed
// through entry_Change(1). A blank name therefore runs nothing.
void frmHub::SearchByName(const QString& Name) {
    tabSearch_->setCurrentIndex(1);
    txtLAWNAM_->setText(Name);
    cmdSearch_[1]->click();
}

void frmHub::cmdSearch_Click(int Index) {
    switch (Index) {
        case 0: {
            // The entry takes at most nine digits, so even 999999999 fits a qint32.
            const HubStatement s = HubStatements::Regis(qint32(txtLAWRGS_->Value()));
            LoadResults(s.Statement, s.Parameters);
            break;
        }
        case 1: {
            const HubStatement s = HubStatements::Name(txtLAWNAM_->Text());
            LoadResults(s.Statement, s.Parameters);
            break;
        }
        case 2: {
            const HubStatement s =
                HubStatements::Case(cas_->Year(), cas_->CaseType(), cas_->Sequence(),
                                    cas_->LitigantType(), cas_->LitigantNumber());
            LoadResults(s.Statement, s.Parameters);
            // The sort works on the grid's current column, so the column is set first.
            grd_->setCol(grd_->ColIndex(QStringLiteral("LAWNAM")));
            grd_->setSort(VSFlexGrid::SortGenericAscending);
            mnuAppToolsEMailAll_->setEnabled(!emailAllTag_.isEmpty());
            break;
        }
        case 3:
            // Leaves before the read-only flag is touched, and the grid keeps what it shows.
            if (!txtSQL_->IsValid())
                return;
            // The user's own condition runs as one statement that may only read.
            adoLAWADR_->setReadOnly(true);
            LoadResults(HubStatements::Condition(txtSQL_->WhereClause(), txtSQL_->OrderByClause()));
            // Put back at once, so the flag does not stay on for the next statement of this query.
            adoLAWADR_->setReadOnly(false);
            break;
        default:
            break;
    }
}

}  // namespace zanto
