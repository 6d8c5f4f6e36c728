#pragma once
// "Dokument data": the current document's fields, its note, and what can be done with its
// file.

#include "lookuptables.h"

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace orvika::core::database {
class DataModule;
}
namespace orvika::gui::widgets {
class DataLineEdit;
class DataLookupComboBox;
class DataMemo;
class DataNavigator;
} // namespace orvika::gui::widgets

namespace orvika::gui::documents {

class TDokumentData : public QDialog {
    Q_OBJECT
public:
    explicit TDokumentData(core::database::DataModule& dm, QWidget* parent = nullptr);

    widgets::DataLineEdit* fileField() const { return m_file; }
    widgets::DataLookupComboBox* companyLookup() const { return m_company; }
    widgets::DataMemo* noteField() const { return m_note; }
    widgets::DataNavigator* navigator() const { return m_navigator; }
    QPushButton* button(const QString& caption) const;

    void RedigerClick();
    void SkrivUtClick();
    void UtforskClick();
    void FinnDokumentClick();
    void SendNotatClick();
    void NyttDokumentClick();
    // A company chosen in the lookup while the record is edited: its number too.
    void CompanyChosen();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString documentPath() const;

    core::database::DataModule& m_dm;
    LookupTables m_lookups;
    QTabWidget* m_tabs;
    widgets::DataLineEdit* m_file;
    widgets::DataLookupComboBox* m_company;
    widgets::DataMemo* m_note;
    widgets::DataNavigator* m_navigator;
};

} // namespace orvika::gui::documents
