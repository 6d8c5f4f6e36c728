/*
 * Opens the modal hours list and hours overview, and places windows from their saved geometry.
 * Both open functions turn a source and value into a title and filter, narrow the shared hours
 * table and run the window until it closes. An empty filter or one that cannot be applied means no
 * window.
 */
#include "timewindows.h"

#include "database/datamodule/datamodule.h"
#include "environment/environment.h"
#include "foundation/windowplacement.h"
#include "storage/table.h"
#include "ttimelistevindu.h"
#include "ttimeoversiktform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvika::gui::time {

namespace ct = orvika::core::time;

void OpenTimeList(core::database::DataModule& dm, ct::HoursSource source, const QString& value,
                  const QString& name, QWidget* parent) {
    core::storage::Table* hours = dm.table(QStringLiteral("TidTable"));
    const ct::HoursView view = ct::TimeListView(source, value, name);
    if (!hours || view.filter.isEmpty())
        return;
    // Must be made before ApplyFilter, so that it holds the caller's filter. It is declared before
    // the window too, so it is destroyed after it, once nothing shows the table any more.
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

void PlaceSaved(QWidget* window, const QString& name, const QSize& size) {
    namespace ce = orvika::core::environment;
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                          : QSize(1024, 768);
    // The settings read a missing key as 0: no size means the window was never saved.
    ce::WindowGeometry g{0, 0, 0, 0};
    ce::RestoreWindowState(g, name, 0, screen.width(), screen.height());
    // Centres the default size: 1000 by 460 on a 1920 by 1080 screen gives left 460 and top 310.
    if (g.width <= 0 || g.height <= 0)
        g = {(screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2,
             size.width(), size.height()};
    foundation::PlaceFrame(window, QPoint(g.left, g.top));
    window->resize(g.width, g.height);
}

} // namespace orvika::gui::time
