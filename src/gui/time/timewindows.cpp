#include "timewindows.h"

#include "database/datamodule/datamodule.h"
#include "storage/table.h"
#include "ttimelistevindu.h"
#include "ttimeoversiktform.h"

namespace orvika::gui::time {

namespace ct = orvika::core::time;

void OpenTimeList(core::database::DataModule& dm, ct::HoursSource source, const QString& value,
                  const QString& name, QWidget* parent) {
    core::storage::Table* hours = dm.table(QStringLiteral("TidTable"));
    const ct::HoursView view = ct::TimeListView(source, value, name);
    if (!hours || view.filter.isEmpty())
        return;
    ct::KeptFilter kept(*hours);
    if (!ct::ApplyFilter(*hours, view.filter))
        return;
    TTimeListeVindu w(*hours, view.title, view.filter, parent);
    w.exec();
}

void OpenOverview(core::database::DataModule& dm, ct::HoursSource source, const QString& value,
                  const QString& name, QWidget* parent) {
    core::storage::Table* hours = dm.table(QStringLiteral("TidTable"));
    const ct::HoursView view = ct::OverviewView(source, value, name);
    if (!hours || view.filter.isEmpty())
        return;
    ct::KeptFilter kept(*hours);
    if (!ct::ApplyFilter(*hours, view.filter))
        return;
    TTimeOversiktForm w(*hours, view.title, parent);
    w.exec();
}

} // namespace orvika::gui::time
