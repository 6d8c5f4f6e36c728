#pragma once
// "Timeoversikt": the current year's hours of the opener's filter, month by month, in
// ordinary hours, 50 %, 100 %, total, away and sick pay.

#include "time/hoursreports.h"
#include "time/hoursviews.h"

#include <QDialog>
#include <memory>

namespace orvika::gui::time {

class TTimeOversiktForm : public QDialog {
    Q_OBJECT
public:
    TTimeOversiktForm(core::storage::Table& hours, const QString& caption,
                      QWidget* parent = nullptr);
    ~TTimeOversiktForm() override;

    void Scantabell();
    const core::time::HoursOverview& overview() const { return m_overview; }
    bool UtskriftClick();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    core::storage::Table& m_hours;
    std::unique_ptr<core::time::KeptFilter> m_kept;
    core::time::HoursOverview m_overview;
};

} // namespace orvika::gui::time
