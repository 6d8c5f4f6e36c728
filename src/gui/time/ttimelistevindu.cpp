/*
 * Shows the rows of an hours table that match both the opener's filter and a typed period, with
 * totals below the grid. Each show fills in the current year and goes through DatoKnappClick,
 * which builds the combined filter, applies it to the table and then refreshes the caption and the
 * sums. The grid, the navigator and the sums all read the same table, which the opener owns and
 * which must outlive the dialog. The printout takes the caption as its heading, so the caption has
 * to follow the applied period.
 */
#include "ttimelistevindu.h"

#include "database/tableops/tableops.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "storage/table.h"
#include "time/hoursreports.h"
#include "time/hoursviews.h"
#include "widgets/datagrid.h"
#include "widgets/datanavigator.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orvika::gui::time {

namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
namespace cf = orvika::core::foundation;
using core::storage::Aggregate;
using core::storage::Rows;

TTimeListeVindu::TTimeListeVindu(core::storage::Table& hours, const QString& title,
                                 const QString& filter, QWidget* parent)
    : QDialog(parent), m_hours(hours), m_title(title), m_filter(filter) {
    setObjectName(QStringLiteral("TimeListeVindu"));
    setWindowTitle(QStringLiteral("Timeliste"));
    auto* root = new QVBoxLayout(this);
    auto* period = new QHBoxLayout;
    m_fra = new QLineEdit(this);
    m_fra->setObjectName(QStringLiteral("Fra"));
    m_til = new QLineEdit(this);
    m_til->setObjectName(QStringLiteral("Til"));
    auto* fl = new QLabel(QStringLiteral("&Fra"), this);
    fl->setBuddy(m_fra);
    auto* tl = new QLabel(QStringLiteral("&Til:"), this);
    tl->setBuddy(m_til);
    auto* dateButton = new QPushButton(QStringLiteral("&Vis periode"), this);
    dateButton->setObjectName(QStringLiteral("DatoKnapp"));
    // Enter in a date field already runs DatoKnappClick through returnPressed. An auto-default
    // button in a dialog would be clicked by the same key, so the period would be applied twice.
    dateButton->setAutoDefault(false);
    connect(dateButton, &QPushButton::clicked, this, [this] { DatoKnappClick(); });
    connect(m_fra, &QLineEdit::returnPressed, this, [this] { DatoKnappClick(); });
    connect(m_til, &QLineEdit::returnPressed, this, [this] { DatoKnappClick(); });
    period->addWidget(fl);
    period->addWidget(m_fra);
    period->addWidget(tl);
    period->addWidget(m_til);
    period->addWidget(dateButton);
    period->addStretch(1);
    root->addLayout(period);

    m_grid = new widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("TimeGrid"));
    m_grid->setDataSource(hours.dataSource());
    root->addWidget(m_grid, 1);

    auto* sums = new QGridLayout;
    const char* captions[] = {"timer", "50%", "100%", "totalt"};
    // The order of the boxes is tied to Summer: 0 to 2 follow its field list, and 3 is the total.
    for (int i = 0; i < 4; ++i) {
        m_sums[i] = new QLineEdit(this);
        m_sums[i]->setObjectName(QStringLiteral("Sum%1").arg(i));
        m_sums[i]->setReadOnly(true);
        m_sums[i]->setFocusPolicy(Qt::NoFocus);
        m_sums[i]->setAlignment(Qt::AlignRight);
        sums->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), 0, i);
        sums->addWidget(m_sums[i], 1, i);
    }
    auto* bottom = new QHBoxLayout;
    m_navigator = new widgets::DataNavigator(this);
    m_navigator->setDataSource(hours.dataSource());
    m_navigator->setVisibleButtons({widgets::DataNavigator::First, widgets::DataNavigator::Prior,
                                    widgets::DataNavigator::Next, widgets::DataNavigator::Last});
    bottom->addWidget(m_navigator);
    bottom->addLayout(sums, 1);
    auto* print = new QPushButton(QStringLiteral("&Utskrift"), this);
    print->setObjectName(QStringLiteral("Utskrift"));
    // Keeps Enter in the date fields from starting a printout.
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] { UtskriftClick(); });
    bottom->addWidget(print);
    root->addLayout(bottom);
    resize(860, 480);
}

void TTimeListeVindu::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising;
    // skipping it keeps the period the user has typed.
    if (!e->spontaneous())
        FormShow();
}

void TTimeListeVindu::FormShow() {
    const QString year = QString::number(QDate::currentDate().year());
    m_fra->setText(QStringLiteral("01.01.") + year);
    m_til->setText(QStringLiteral("31.12.") + year);
    DatoKnappClick();
}

// A period that is refused, or a filter that can't be applied, returns before the caption and the
// sums are touched, so these still describe the last period that worked.
bool TTimeListeVindu::DatoKnappClick() {
    const auto filter = ct::PeriodFilter(m_filter, m_fra->text(), m_til->text());
    if (!filter) {
        cf::ui().messageBox(QStringLiteral("Feil inntastet"),
                            QStringLiteral("Perioden er ikke gyldig: skriv datoene som dd.mm.åååå, "
                                           "og til-datoen ikke før fra-datoen."));
        return false;
    }
    if (!ct::ApplyFilter(m_hours, *filter))
        return false;
    setWindowTitle(m_title + QStringLiteral("    fra: ") + m_fra->text().trimmed() +
                   QStringLiteral("  til:") + m_til->text().trimmed());
    Summer();
    return true;
}

void TTimeListeVindu::Summer() {
    double v[3] = {};
    const char* fields[] = {"TIMER", "OVERTID_50", "OVERTID_10"};
    // The values start at 0, so a column that isn't read in the guarded call is shown as zero.
    cd::GuardedCall(m_hours, [&] {
        for (int i = 0; i < 3; ++i)
            v[i] = m_hours.aggregate(Aggregate::Sum, QString::fromLatin1(fields[i]), Rows::Shown)
                       .toDouble();
    });
    for (int i = 0; i < 3; ++i)
        m_sums[i]->setText(cf::NumberText(v[i], 8, 2));
    // Adds the unrounded values, not the texts in the boxes: 7.5, 2 and 1 give 10.5.
    m_sums[3]->setText(cf::NumberText(v[0] + v[1] + v[2], 8, 2));
}

bool TTimeListeVindu::UtskriftClick() {
    return ct::PrintTimeList(m_hours, windowTitle());
}

} // namespace orvika::gui::time
