#pragma once
// "Bilder": the pictures of one company, pasted from the clipboard or scanned, with their
// texts and links. One window at a time: opening it for another company re-filters it.

#include "lookuptables.h"

#include <QMainWindow>

class QAction;
class QImage;
class QLabel;
class QPrinter;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace orvika::core::database {
class DataModule;
}
namespace orvika::core::storage {
class Table;
}
namespace orvika::gui::widgets {
class DataCheckBox;
class DataGrid;
class DataNavigator;
class DataPicture;
} // namespace orvika::gui::widgets

namespace orvika::gui::documents {

class TBildeDialog : public QMainWindow {
    Q_OBJECT
public:
    explicit TBildeDialog(core::database::DataModule& dm, QWidget* parent = nullptr);
    ~TBildeDialog() override;

    // The main window's pictures button: the one window, filtered on the company.
    static TBildeDialog* OpenForCompany(core::database::DataModule& dm,
                                        core::storage::Table& company, QWidget* parent);
    static TBildeDialog* Instance();

    widgets::DataPicture* picture() const { return m_picture; }
    widgets::DataNavigator* navigator() const { return m_navigator; }
    widgets::DataCheckBox* stretchBox() const { return m_stretch; }
    widgets::DataGrid* list() const { return m_list; }
    widgets::DataGrid* textList() const { return m_textList; }
    QToolBar* buttonBar() const { return m_bar; }
    QTabWidget* pages() const { return m_pages; }
    QToolButton* button(const QString& caption) const;
    QAction* menuAction(const QString& caption) const;

    void LimInnClick();
    void KopierClick();
    void KlippUtClick();
    void ScanClick();
    // "Skann (SANE)": the devices SANE finds, a choice when there are several, the scan.
    void SaneScanClick();
    // A scan from the device into the current company's picture; false (after a message) when
    // it fails.
    bool ScanFromDevice(const QString& device);
    void UtskriftClick();
    // One page: the picture at 10, 10 (in printer pixels scaled from the screen's), fitted
    // to the page. The rectangle it was drawn in.
    QRect PrintPicture(QPrinter& printer);
    void UpdateStretch();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    core::storage::Table* table() const;
    bool ensureRow();
    bool storeImage(const QImage& image);
    void setCompany(core::storage::Table& company);

    core::database::DataModule& m_dm;
    widgets::DataPicture* m_picture;
    widgets::DataNavigator* m_navigator;
    widgets::DataCheckBox* m_stretch;
    widgets::DataGrid* m_list;
    widgets::DataGrid* m_textList;
    QLabel* m_textPage;
    QToolBar* m_bar;
    QTabWidget* m_pages;
    LookupTables m_lookups;
    double m_companyNr = 0;
    bool m_openedTable = false;
    bool m_shownOnce = false;
};

} // namespace orvika::gui::documents
