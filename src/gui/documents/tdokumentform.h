#pragma once
// "Dokumenter": the documents of one company (or of all), with the inbox of the suite's
// programs, the document data window beside it and the printed list.

#include "tdokumentdata.h"
#include <QDialog>

#include <QPointer>

class QLabel;
class QMenu;
class QPushButton;

namespace orvika::core::database {
class DataModule;
}
namespace orvika::core::storage {
class Table;
}
namespace orvika::gui::widgets {
class DataGrid;
class DataNavigator;
} // namespace orvika::gui::widgets

namespace orvika::gui::documents {

class TDokumentForm : public QDialog {
    Q_OBJECT
public:
    explicit TDokumentForm(core::database::DataModule& dm, QWidget* parent = nullptr);
    ~TDokumentForm() override;

    // The main window's documents button: the list of the current company, shown modally.
    static void ShowForCompany(core::database::DataModule& dm, core::storage::Table& company,
                               QWidget* parent);
    // The same preparation without showing (the caption, the filter, the company of new
    // documents); tests show the window themselves.
    static void PrepareForCompany(TDokumentForm& form, core::storage::Table& company);

    widgets::DataGrid* grid() const { return m_grid; }
    widgets::DataNavigator* navigator() const { return m_navigator; }
    QPushButton* inboxButton() const { return m_inbox; }
    QPushButton* dataButton() const { return m_data; }
    QPushButton* printButton() const { return m_print; }
    QMenu* popupMenu() const { return m_popup; }
    QLabel* picture() const { return m_picture; }
    TDokumentData* dataWindow() const { return m_dataWindow; }

    void UpdateInboxButton();
    void OppdaterListeClick();
    void GridDoubleClick();
    void TitleClick(int column);
    TDokumentData* ShowDataWindow();
    void DataClick();
    void PrintClick();
    void FilterOff();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    core::storage::Table* table() const;
    void buildPopup();
    void finish();

    core::database::DataModule& m_dm;
    widgets::DataGrid* m_grid;
    widgets::DataNavigator* m_navigator;
    QLabel* m_picture;
    QPushButton* m_inbox;
    QPushButton* m_data;
    QPushButton* m_print;
    QMenu* m_popup = nullptr;
    QPointer<TDokumentData> m_dataWindow;
    bool m_openedTable = false;
    bool m_shown = false;
    bool m_finished = false;
};

} // namespace orvika::gui::documents
