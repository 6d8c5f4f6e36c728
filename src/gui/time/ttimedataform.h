#pragma once
// "Timeregistrering detaljer": one hours record edited field by field, with its lookups of
// persons, equipment, standard jobs, projects, orders and companies, the department and
// absence groups and the small buttons that open the time list and overview of what the
// record belongs to.

#include "widgets/datacheckbox.h"
#include "widgets/datacombobox.h"
#include "widgets/datalineedit.h"
#include "widgets/datalookupcombobox.h"
#include "widgets/datamemo.h"
#include "widgets/datanavigator.h"

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace orvika::core::database {
class DataModule;
}
namespace orvika::core::storage {
class Table;
}

namespace orvika::gui::time {

class TTimeDataForm : public QWidget {
    Q_OBJECT
public:
    explicit TTimeDataForm(core::database::DataModule& dm, QWidget* parent = nullptr);
    ~TTimeDataForm() override;

    core::storage::Table* hours() const { return m_tid; }

    // The controls, by their captions.
    widgets::DataNavigator* navigator() const { return m_navigator; }
    widgets::DataLineEdit* dateEdit() const { return m_dato; }
    widgets::DataLineEdit* fromEdit() const { return m_fra; }
    widgets::DataLineEdit* toEdit() const { return m_til; }
    widgets::DataLineEdit* hoursEdit() const { return m_timer; }
    widgets::DataComboBox* textBox() const { return m_tekst; }
    QTabWidget* pages() const { return m_pages; }
    QRadioButton* departmentButton(int value) const;
    QRadioButton* absenceButton(int type) const;
    QToolButton* smallButton(const QString& name) const;
    QLabel* orderLabel() const { return m_orderLabel; }

    // What the window does when shown and activated (also called by show and activation).
    void FormShow();
    void FormActivate();

    // Leaving the fields, as the focus does.
    bool DatoExit();
    bool FraExit();
    bool TilExit();
    void ProsjektExit();
    void UtstyrExit();
    void SystemExit();
    // A click on an absence type (TYPE 16..25).
    void FravaerClick(int type);
    // A department chosen in the group.
    void AvdelingClick(int value);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    QWidget* buildUtstyrPage();
    QWidget* buildProsjektPage();
    QWidget* buildFravaerPage();
    QToolButton* small(const char* name, const char* hint);
    void loadStandardTexts();
    void showRecord();
    void dateColour();
    void departmentPage(bool activate);
    void projectLook();
    bool editing() const;
    bool write(const char* field, const QVariant& value);
    double number(const char* field) const;
    bool timeExit(widgets::DataLineEdit* edit, const char* field);
    void copyOrder(double order);
    void openList(int source, const char* field, const char* missing);
    void openChart(int source, const char* field, const char* missing);

    core::database::DataModule& m_dm;
    core::storage::Table* m_tid = nullptr;
    widgets::DataNavigator* m_navigator = nullptr;
    widgets::DataCheckBox* m_utfort = nullptr;
    widgets::DataCheckBox* m_kunKalender = nullptr;
    widgets::DataLineEdit* m_dato = nullptr;
    widgets::DataLineEdit* m_fra = nullptr;
    widgets::DataLineEdit* m_til = nullptr;
    widgets::DataLineEdit* m_timer = nullptr;
    widgets::DataLineEdit* m_overtid50 = nullptr;
    widgets::DataLineEdit* m_overtid100 = nullptr;
    widgets::DataComboBox* m_tekst = nullptr;
    widgets::DataLookupComboBox* m_ansvarlig = nullptr;
    QGroupBox* m_avdeling = nullptr;
    QButtonGroup* m_avdelingGroup = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_utstyrPage = nullptr;
    QWidget* m_prosjektPage = nullptr;
    QWidget* m_fravaerPage = nullptr;
    widgets::DataLookupComboBox* m_utstyr = nullptr;
    widgets::DataLineEdit* m_utstyrDel = nullptr;
    widgets::DataLookupComboBox* m_jobb = nullptr;
    widgets::DataLookupComboBox* m_prosjekt = nullptr;
    QLabel* m_orderLabel = nullptr;
    widgets::DataLookupComboBox* m_system = nullptr;
    widgets::DataLineEdit* m_systemNr = nullptr;
    QGroupBox* m_timegruppe = nullptr;
    QButtonGroup* m_timegruppeGroup = nullptr;
    widgets::DataLookupComboBox* m_firma = nullptr;
    QButtonGroup* m_fravaerGroup = nullptr;
    bool m_showing = false;
    bool m_inExit = false;
};

} // namespace orvika::gui::time
