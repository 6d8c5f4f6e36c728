/*
 * Paints a table of one year's hours, a row for each month and a thirteenth row below, from
 * figures counted out of an hours table. Scantabell fills m_overview and asks for a repaint;
 * painting and printing only read that copy and never go to the table. It runs when the dialog is
 * shown and again when its window becomes active, so hours changed in another window are picked
 * up.
 */
#include "ttimeoversiktform.h"

#include "database/tableops/tableops.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "storage/table.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orvika::gui::time {

namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
namespace cf = orvika::core::foundation;

TTimeOversiktForm::TTimeOversiktForm(core::storage::Table& hours, const QString& caption,
                                     QWidget* parent)
    : QDialog(parent), m_hours(hours), m_kept(std::make_unique<ct::KeptFilter>(hours)) {
    setObjectName(QStringLiteral("TimeOversiktForm"));
    setWindowTitle(caption);
    QFont f(QStringLiteral("Arial"));
    // A pixel size, not a point size, so the text keeps fitting the 18 pixel high rectangles
    // paintEvent uses, whatever the screen's resolution.
    f.setPixelSize(13);
    setFont(f);
    auto* root = new QVBoxLayout(this);
    root->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("&Utskrift"), this);
    print->setObjectName(QStringLiteral("Utskrift"));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] { UtskriftClick(); });
    auto* close = new QPushButton(QStringLiteral("&Lukk"), this);
    close->setObjectName(QStringLiteral("Lukk"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(print);
    buttons->addWidget(close);
    root->addLayout(buttons);
    // The table is painted at fixed coordinates, with the last column ending at x 420 and the
    // thirteenth row starting at y 260, so the window must not be resized.
    setFixedSize(440, 330);
}

TTimeOversiktForm::~TTimeOversiktForm() = default;

void TTimeOversiktForm::Scantabell() {
    cf::ui().setBusy(true);
    cd::GuardedCall(m_hours,
                    [&] { m_overview = ct::Scantabell(m_hours, QDate::currentDate().year()); });
    // Has to follow the guarded call, or the program would stay marked as busy after the scan.
    cf::ui().setBusy(false);
    update();
}

void TTimeOversiktForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Scantabell();
}

void TTimeOversiktForm::changeEvent(QEvent* e) {
    // The event arrives both when the window gains and when it loses activation; only the gain
    // needs a new scan.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Scantabell();
    QDialog::changeEvent(e);
}

void TTimeOversiktForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    auto text = [&](int x, int y, const QString& s) {
        p.drawText(QRect(x, y, 200, 18), Qt::AlignLeft | Qt::AlignTop, s);
    };
    // Headings, cells and the values array further down are three parallel lists of six; a column
    // added or moved in one must be changed in all of them.
    const struct {
        const char* text;
        int x;
    } heads[] = {{"timer", 117}, {"50%", 170},   {"100%", 212},
                 {"total", 262}, {"borte", 317}, {"sykelønn", 360}};
    for (const auto& h : heads)
        text(h.x, 2, QString::fromUtf8(h.text));
    const struct {
        int left, right, textX;
    } cells[] = {{100, 160, 102}, {150, 210, 152}, {200, 260, 202},
                 {250, 300, 252}, {310, 360, 312}, {370, 420, 372}};
    const ct::HoursOverview& o = m_overview;
    // Row i lies at y = 20 * i and reads index i - 1: January is at 20 with index 0, and row 13 is
    // at 260 with index 12. That last row has no month name or name box, and the overview must
    // hold 13 entries for it.
    for (int i = 1; i <= 13; ++i) {
        const int y = 20 * i;
        const size_t m = size_t(i - 1);
        if (i <= 12) {
            p.drawRect(QRect(QPoint(10, y - 1), QPoint(110, y + 17)));
            text(15, y, ct::MonthNames()[int(m)]);
        }
        const double values[] = {o.ordinary[m],   o.at50[m], o.at100[m],
                                 o.total(int(m)), o.away[m], o.sick[m]};
        for (int k = 0; k < 6; ++k) {
            p.drawRect(QRect(QPoint(cells[k].left, y - 1), QPoint(cells[k].right, y + 17)));
            text(cells[k].textX, y, cf::NumberText(values[k], 7, 1));
        }
    }
}

// Prints the figures of the last scan, the same ones that are on the screen.
bool TTimeOversiktForm::UtskriftClick() {
    return ct::PrintOverview(m_overview, windowTitle());
}

} // namespace orvika::gui::time
